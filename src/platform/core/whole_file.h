// Files written in one piece, with the system's reason when that fails.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Makes the file hold `bytes`, replacing what it held only once all of them are written
// (ReplacementFile); false with `error` set, the file then as it was.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error);

} // namespace platform
