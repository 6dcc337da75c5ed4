#include "console_program.h"

#include <string>

// The system's headers last, after every header of ours.
#include <windows.h>

namespace {

constexpr DWORD RunLimitMs = 120000; // an upper bound only: the programs here end in seconds

std::wstring Wide(const std::string& utf8)
{
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// The arguments here hold no quotes or backslashes before a quote: quoted when they hold a blank.
std::wstring CommandLine(const std::string& program, const std::vector<std::string>& arguments)
{
    std::wstring line = L"\"" + Wide(program) + L"\"";
    for (const std::string& argument : arguments) {
        const std::wstring wide = Wide(argument);
        line += wide.find(L' ') == std::wstring::npos && !wide.empty() ? L" " + wide : L" \"" + wide + L"\"";
    }
    return line;
}

// A fresh screen buffer, inheritable, made the console's active one.
HANDLE FreshScreen()
{
    SECURITY_ATTRIBUTES inherited{static_cast<DWORD>(sizeof(SECURITY_ATTRIBUTES)), nullptr, TRUE};
    const HANDLE screen = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                      &inherited, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen != INVALID_HANDLE_VALUE)
        ::SetConsoleActiveScreenBuffer(screen);
    return screen;
}

std::wstring Shown(HANDLE screen)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(screen, &info))
        return {};
    std::wstring shown;
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        if (!::ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read))
            break;
        const std::wstring text = row.substr(0, read);
        const std::size_t end = text.find_last_not_of(L' ') + 1;
        shown += end == row.size() ? text : text.substr(0, end) + L"\n"; // a full row goes on in the next
    }
    return shown;
}

} // namespace

ConsoleRun RunInConsole(const std::string& program, const std::vector<std::string>& arguments,
                        const std::wstring& inputFile)
{
    ConsoleRun run;
    // A console of the test's own: whatever the test was started with (none, or Wine's console
    // on the terminal, which has no screen buffer to read) is left first.
    ::FreeConsole();
    if (!::AllocConsole()) {
        run.problem = "no console: error " + std::to_string(::GetLastError());
        return run;
    }
    const HANDLE screen = FreshScreen();
    if (screen == INVALID_HANDLE_VALUE) {
        run.problem = "no console screen buffer: error " + std::to_string(::GetLastError());
        return run;
    }
    SECURITY_ATTRIBUTES inherited{static_cast<DWORD>(sizeof(SECURITY_ATTRIBUTES)), nullptr, TRUE};
    const HANDLE input = ::CreateFileW(inputFile.empty() ? L"NUL" : inputFile.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                       &inherited, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = screen;
    startup.hStdError = screen;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = CommandLine(program, arguments);
    if (input != INVALID_HANDLE_VALUE
        && ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                            &process)) {
        DWORD code = 0;
        if (::WaitForSingleObject(process.hProcess, RunLimitMs) == WAIT_OBJECT_0
            && ::GetExitCodeProcess(process.hProcess, &code))
            run.exitCode = static_cast<int>(code);
        else
            ::TerminateProcess(process.hProcess, 1); // a run that hangs fails the test, as -1
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        run.shown = Shown(screen);
    } else {
        run.problem = "not started: error " + std::to_string(::GetLastError());
    }
    if (input != INVALID_HANDLE_VALUE)
        ::CloseHandle(input);
    ::CloseHandle(screen);
    return run;
}
