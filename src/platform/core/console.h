// What a console program needs of the operating system: knowing whether a stream is a terminal,
// standard streams that carry bytes as they are, signals that end a run turned into a request
// to stop, and failed writes kept as results.
#pragma once

#include <cstdio>

namespace platform {

bool IsTerminal(std::FILE* stream);

// Standard input and output carry raw PCM and JSON lines byte for byte: no line-end
// translation (which Windows applies to text-mode streams).
void UseBinaryStandardStreams();

// From now on a write to a pipe nobody reads, or beyond the file-size limit, fails with EPIPE
// or EFBIG instead of killing the process (on Linux SIGPIPE and SIGXFSZ are ignored), so that
// the program can report it and end in order.
void TurnWriteSignalsIntoErrors();

// While one exists, the requests to end a run from outside (SIGINT, SIGTERM and SIGHUP when
// the terminal has gone; on Windows Ctrl+C, Ctrl+Break and the console closing) no longer end
// the process but set stopRequested(). One exists at a time.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    static bool stopRequested();
};

} // namespace platform
