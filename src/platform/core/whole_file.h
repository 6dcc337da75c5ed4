// Files read or written in one piece, with the system's reason when that fails.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The file's whole content into `bytes`; false with `error` set (a directory is refused).
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// Creates or truncates the file and writes `bytes`; false with `error` set.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error);

} // namespace platform
