// Arguments on Windows: the system's UTF-16 command line, split by CommandLineToArgvW (shell32)
// and converted to UTF-8; main()'s argv holds them in the 8-bit code page, '?' for the rest.
#include "platform/core/program_arguments.h"

#include "platform/core/text_encoding.h"

#include <windows.h>
#include <shellapi.h>

namespace platform {

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    int count = 0;
    LPWSTR* const wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) // out of memory: what the C runtime made of the command line
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        const std::wstring_view argument(wide[i]);
        arguments.push_back(Utf16ToUtf8(std::u16string(argument.begin(), argument.end())));
    }
    ::LocalFree(wide);
    return arguments;
}

} // namespace platform
