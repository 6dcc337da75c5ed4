// The console on Windows: terminals, binary standard streams, and Ctrl+C, Ctrl+Break and the
// console window closing as requests to stop.
#include "platform/core/console.h"

#include <windows.h>
#include <atomic>
#include <fcntl.h>
#include <io.h>

namespace platform {

namespace {

std::atomic<bool> stopSignalled{false};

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
