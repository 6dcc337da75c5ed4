// Whether two names lead to one file, so that a program can refuse to write an output over
// one of its own inputs however the user spelled the paths (a link, "./", "..", another
// directory's name for the same place).
#pragma once

#include <string>

namespace platform {

// The same device and inode (on Windows, volume and file index) when both exist; when neither
// exists yet, the same name in the same directory (a file that a run is about to make).
bool SameFile(const std::string& a, const std::string& b);

// Whether `path` is the file that standard input was redirected from.
bool IsStandardInput(const std::string& path);

} // namespace platform
