// C streams on Linux: file names are bytes, UTF-8 as they come.
#include "platform/core/stdio_file.h"

namespace platform {

std::FILE* OpenStdioFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

} // namespace platform
