// Windows-1252, the 8-bit code page of the receiver's texts, to and from UTF-8, for the edges
// where text meets Unicode (widgets, terminals). Every byte has a code point (the five bytes the
// code page leaves unassigned map to the C1 controls of the same number), so bytes survive a
// round trip; a code point the code page cannot hold becomes '?'.
#pragma once

#include <string>
#include <string_view>

namespace platform {

char32_t Windows1252ToCodePoint(unsigned char byte);
// -1 when the code page has no byte for the code point.
int CodePointToWindows1252(char32_t codePoint);

std::string Windows1252ToUtf8(std::string_view bytes);
// Malformed UTF-8 sequences become '?', one for each byte that cannot start a sequence.
std::string Utf8ToWindows1252(std::string_view utf8);
// UTF-16 as the Windows W functions give it: a surrogate pair is one character (a '?', since
// the code page holds nothing beyond U+FFFF), and so is an unpaired surrogate.
std::string Utf16ToWindows1252(std::u16string_view utf16);

} // namespace platform
