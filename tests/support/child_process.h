// Runs a piece of a test in a child process: for what must happen to a whole process (being
// killed) or must not touch the test process (giving up root).
#pragma once

#include <csignal>
#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildResult {
    bool exited = false;
    int exitCode = -1; // when exited
    int signal = 0;    // when killed by a signal
};

// The body's result becomes the child's exit code; the child never returns into the test.
inline ChildResult RunInChild(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    ChildResult result;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return result;
    result.exited = WIFEXITED(status);
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

// In a child: file permissions do not bind root, so a root process becomes the unprivileged
// user "nobody" (65534) for good. True when the process is now bound by permissions.
inline bool BecomeUnprivileged()
{
    if (geteuid() != 0)
        return true;
    const gid_t nobodyGroup = 65534;
    const uid_t nobody = 65534;
    return setgroups(0, nullptr) == 0 && setgid(nobodyGroup) == 0 && setuid(nobody) == 0 && geteuid() == nobody;
}
