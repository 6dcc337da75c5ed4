// The console on Windows: terminals, text to a console as UTF-16, binary standard streams, and
// Ctrl+C, Ctrl+Break and the console window closing as requests to stop.
#include "platform/core/console.h"

#include "platform/core/win32/wide_text.h"

#include <windows.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <io.h>

namespace platform {

namespace {

std::atomic<bool> stopSignalled{false};

constexpr std::size_t ConsoleWriteUnits = 8192; // per WriteConsoleW call: a console takes no more at once

// The console behind `stream`, or nullptr when it is a file, a pipe or no handle at all.
HANDLE ConsoleOf(std::FILE* stream)
{
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode) ? handle : nullptr;
}

bool WriteToConsole(HANDLE console, std::wstring_view text)
{
    while (!text.empty()) {
        const auto units = static_cast<DWORD>(std::min(text.size(), ConsoleWriteUnits));
        DWORD written = 0;
        if (!::WriteConsoleW(console, text.data(), units, &written, nullptr) || written == 0) {
            errno = EIO;
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        stopSignalled = true;
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

bool IsTerminal(std::FILE* stream) { return ::_isatty(::_fileno(stream)) != 0; }

bool WriteText(std::FILE* stream, std::string_view utf8)
{
    const HANDLE console = ConsoleOf(stream);
    // The C runtime gives even standard error a whole buffer on its first fwrite to a file or a
    // pipe, so a message would wait there until the program ends: what is told goes out at once.
    if (console == nullptr)
        return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size() && std::fflush(stream) == 0;
    return std::fflush(stream) == 0 && WriteToConsole(console, WideFromUtf8(utf8));
}

void UseBinaryStandardStreams()
{
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

// Windows has no batch policy: the threads keep their normal priority.
BatchScheduling::BatchScheduling() = default;
BatchScheduling::~BatchScheduling() = default;

void TurnWriteSignalsIntoErrors() {} // writes that fail here always return their error

StopSignals::StopSignals()
{
    stopSignalled = false;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignals::~StopSignals() { ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

bool StopSignals::stopRequested() { return stopSignalled; }

} // namespace platform
