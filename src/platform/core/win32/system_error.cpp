// Error texts on Windows: the C runtime's for errno values, the system's own for the codes of
// GetLastError.
#include "platform/core/system_error.h"

#include "platform/core/win32/windows_error.h"

#include <windows.h>
#include <cstring>

namespace platform {

std::string SystemErrorText(int error) { return std::strerror(error); } // a buffer of the thread's own

std::string WindowsErrorText(unsigned long code)
{
    char* text = nullptr;
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text ? std::string(text, length) : "error " + std::to_string(code);
    ::LocalFree(text);
    while (!message.empty()
           && (message.back() == '\n' || message.back() == '\r' || message.back() == '.' || message.back() == ' '))
        message.pop_back();
    return message;
}

} // namespace platform
