// What a console program needs of the operating system: knowing whether a stream is a terminal,
// and SIGINT/SIGTERM turned into a request to stop.
#pragma once

#include <csignal>
#include <cstdio>

namespace platform {

bool IsTerminal(std::FILE* stream);

// While one exists, SIGINT and SIGTERM no longer end the process but set stopRequested().
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    static bool stopRequested();

private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
};

} // namespace platform
