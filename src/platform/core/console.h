// What a console program needs of the operating system: knowing whether a stream is a terminal,
// signals that end a run turned into a request to stop, and failed writes kept as results.
#pragma once

#include <csignal>
#include <cstdio>

namespace platform {

bool IsTerminal(std::FILE* stream);

// From now on a write to a pipe nobody reads, or beyond the file-size limit, fails with EPIPE
// or EFBIG instead of killing the process (SIGPIPE and SIGXFSZ are ignored), so that the
// program can report it and end in order.
void TurnWriteSignalsIntoErrors();

// While one exists, SIGINT, SIGTERM and SIGHUP (the terminal has gone) no longer end the
// process but set stopRequested().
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
    struct sigaction previousHangUp_ {};
};

} // namespace platform
