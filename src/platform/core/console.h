// What a console program needs of the operating system: knowing whether a stream is a terminal,
// text written so that a console shows its characters, standard streams that carry bytes as
// they are, signals that end a run turned into a request to stop, and failed writes kept as
// results.
#pragma once

#include <cstdio>
#include <string_view>

namespace platform {

bool IsTerminal(std::FILE* stream);

// Writes UTF-8 text to `stream`: to a pipe or a file as its bytes, to a Windows console as the
// characters they encode (the console would read bytes in its own code page), after what the
// stream holds. False with errno set when not all of it was written; the stream is not flushed.
bool WriteText(std::FILE* stream, std::string_view utf8);

// Standard input and output carry raw PCM and JSON lines byte for byte: no line-end
// translation (which Windows applies to text-mode streams).
void UseBinaryStandardStreams();

// From now on a write to a pipe nobody reads, or beyond the file-size limit, fails with EPIPE
// or EFBIG instead of killing the process (on Linux SIGPIPE and SIGXFSZ are ignored), so that
// the program can report it and end in order.
void TurnWriteSignalsIntoErrors();

// For a run that works through a recording as fast as it can. While one exists, this thread
// and those it starts are scheduled as a batch job (Linux's SCHED_BATCH): a thread handed audio
// by another does not preempt it at once but waits for its turn, by which time more has come,
// so the hand-offs cost far fewer switches. Elsewhere, and where the system refuses, nothing
// changes.
class BatchScheduling {
public:
    BatchScheduling();
    ~BatchScheduling();
    BatchScheduling(const BatchScheduling&) = delete;
    BatchScheduling& operator=(const BatchScheduling&) = delete;

private:
    int previousPolicy_ = -1; // -1: nothing to restore
};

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
