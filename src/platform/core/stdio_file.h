// Files opened as C streams by their UTF-8 names, on Windows too, where the C runtime's own
// fopen reads a name in the system's 8-bit code page.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// As std::fopen does, `mode` as fopen takes it ("wb"); nullptr with errno set when it fails.
std::FILE* OpenStdioFile(const std::string& path, const char* mode);

} // namespace platform
