#include "platform/window/win32/program_text.h"

#include "platform/core/console.h"
#include "platform/core/win32/wide_text.h"

#include <cstdio>
#include <string>

// After our headers: the system's macros share the names (and the values) of our constants.
#include <windows.h>

namespace platform::win32 {

namespace {

// A standard stream the program was started with: a console's, a pipe, a file.
bool HasStandardStream(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The console of the program that started this one, written to directly: this program's C
// streams were set up without it.
bool WriteToParentConsole(std::string_view text)
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    bool written = console != INVALID_HANDLE_VALUE;
    if (written) {
        // The prompt was printed before this program's text came: the text starts on a line of its own.
        const std::wstring wide = L"\r\n" + WideFromUtf8(text);
        DWORD count = 0;
        written = WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &count, nullptr) != 0;
        CloseHandle(console);
    }
    FreeConsole();
    return written;
}

} // namespace

void ShowProgramText(std::string_view text, bool error)
{
    std::FILE* const stream = error ? stderr : stdout;
    if (HasStandardStream(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE) && WriteText(stream, text)
        && std::fflush(stream) == 0)
        return;
    if (WriteToParentConsole(text))
        return;
    MessageBoxW(nullptr, WideFromUtf8(text).c_str(), L"KORVALE", MB_OK | (error ? MB_ICONWARNING : MB_ICONINFORMATION));
}

Language UserLanguage(std::optional<Language> chosen)
{
    if (chosen)
        return *chosen;
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::Chinese : Language::English;
}

} // namespace platform::win32
