// The receiver's 8-bit texts are Windows-1252 bytes; terminals, JSON and widgets speak Unicode.
// These convert at that edge and nowhere else.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string Cp1252ToUtf8(std::string_view text);

// Characters that Windows-1252 cannot hold become '?'; malformed UTF-8 bytes too.
std::string Utf8ToCp1252(std::string_view text);

} // namespace platform
