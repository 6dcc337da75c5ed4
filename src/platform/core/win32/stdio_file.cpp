// C streams on Windows, opened by their names in UTF-16.
#include "platform/core/stdio_file.h"

#include "platform/core/win32/wide_text.h"

#include <cstdio>

namespace platform {

std::FILE* OpenStdioFile(const std::string& path, const char* mode)
{
    return ::_wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
}

} // namespace platform
