// Running a program that the user named (the alarm hook) and waiting for it, bounded by a time
// limit. The program is started directly, never through a shell: the path is a file (relative
// to the current directory when it names no folder, never looked up in PATH), run with no
// arguments. It inherits our environment with a few variables of its own, reads an empty
// standard input (ours may be the audio being decoded), and writes both its output streams to
// our standard error, so that nothing of it mixes with a program's results on standard output.
// It is started on the calling thread and waited for there: call it from a thread of its own.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace platform {

// One variable of the program's environment, in UTF-8. It takes the place of ours of the same
// name; one with an empty value is left out, so that the program never sees ours under its name.
struct ProgramVariable {
    std::string name;
    std::string value;
};

struct ProgramOutcome {
    bool started = false;  // false: it could not be started, and error says why
    bool timedOut = false; // it ran past its time limit and was killed (with what it started)
    int exitCode = -1;     // its exit status, when it ended by itself
    int signal = 0;        // Linux: the signal that ended it, when one did and we did not send it
    std::string error;     // names the path and the system's reason
};

// Runs the program at `path` to its end, or kills it once `timeout` has passed. On Linux the
// program leads a process group of its own, and the whole group is killed, so that what it
// started does not outlive it (unless that left the group); on Windows the program itself.
// Paths are the system's bytes on Linux and the ANSI code page on Windows, as the C runtime's
// arguments give them.
ProgramOutcome RunProgram(const std::string& path, const std::vector<ProgramVariable>& variables,
                          std::chrono::milliseconds timeout);

// Why the file at `path` cannot be run as a program — it is missing, a folder, not a regular
// file, not executable (on Windows: not a Windows program) — naming the path; empty when it can.
std::string ExecutableFileError(const std::string& path);

} // namespace platform
