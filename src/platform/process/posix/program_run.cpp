// Running a program on Linux: posix_spawn with the environment built here, standard input from
// /dev/null, standard output onto our standard error, no descriptor of ours beyond those, the
// signals a shell would give it at their defaults, in a process group of its own that a kill
// takes whole.
#include "platform/process/program_run.h"

#include "platform/core/system_error.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

bool NamesVariable(std::string_view entry, const std::string& name)
{
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}

// Ours, without those the program gets its own of; then its own that have a value.
std::vector<std::string> ProgramEnvironment(const std::vector<ProgramVariable>& variables)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::none_of(variables.begin(), variables.end(),
                         [entry](const ProgramVariable& variable) { return NamesVariable(*entry, variable.name); }))
            entries.emplace_back(*entry);
    for (const ProgramVariable& variable : variables)
        if (!variable.value.empty())
            entries.push_back(variable.name + "=" + variable.value);
    return entries;
}

std::vector<char*> NullTerminated(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// What posix_spawn is told besides the program: its streams and descriptors, its process group
// and its signals.
class SpawnSettings {
public:
    SpawnSettings()
    {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions_, STDERR_FILENO, STDOUT_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);

        posix_spawnattr_init(&attributes_);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawnattr_setpgroup(&attributes_, 0); // a group of its own, numbered as the program
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int signal : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) // as a shell starts it
            sigaddset(&defaults, signal);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        sigset_t unblocked;
        sigemptyset(&unblocked);
        posix_spawnattr_setsigmask(&attributes_, &unblocked);
    }
    ~SpawnSettings()
    {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// The program's status once it has ended, nothing when the deadline came first; -1 when it
// cannot be waited for. Asked at pauses that grow to 50 ms: a hook's end need not be seen sooner.
std::optional<int> AwaitEnd(pid_t program, std::chrono::steady_clock::time_point deadline, int& error)
{
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(program, &status, WNOHANG);
        if (ended == program)
            return status;
        if (ended < 0 && errno != EINTR) {
            error = errno;
            return -1;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

// Kills the program's group (the program leads it, and has not been waited for, so the number
// is still its own) and waits for the program.
void Kill(pid_t program)
{
    if (::kill(-program, SIGKILL) != 0)
        ::kill(program, SIGKILL);
    int status = 0;
    while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {}
}

} // namespace

ProgramOutcome RunProgram(const std::string& path, const std::vector<ProgramVariable>& variables,
                          std::chrono::milliseconds timeout)
{
    ProgramOutcome outcome;
    std::vector<std::string> argumentTexts{path};
    std::vector<std::string> environmentTexts = ProgramEnvironment(variables);
    const std::vector<char*> arguments = NullTerminated(argumentTexts);
    const std::vector<char*> environment = NullTerminated(environmentTexts);
    const SpawnSettings settings;
    pid_t program = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (const int error = ::posix_spawn(&program, path.c_str(), settings.actions(), settings.attributes(),
                                        arguments.data(), environment.data());
        error != 0) {
        outcome.error = "cannot run " + path + ": " + SystemErrorText(error);
        return outcome;
    }
    outcome.started = true;
    int waitError = 0;
    const std::optional<int> status = AwaitEnd(program, deadline, waitError);
    if (!status) {
        Kill(program);
        outcome.timedOut = true;
    } else if (*status < 0) {
        outcome.error = "cannot learn how " + path + " ended: " + SystemErrorText(waitError);
    } else if (WIFEXITED(*status)) {
        outcome.exitCode = WEXITSTATUS(*status);
    } else if (WIFSIGNALED(*status)) {
        outcome.signal = WTERMSIG(*status);
    }
    return outcome;
}

std::string ExecutableFileError(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return "cannot run " + path + ": " + SystemErrorText(errno);
    if (S_ISDIR(status.st_mode))
        return "cannot run " + path + ": it is a directory";
    if (!S_ISREG(status.st_mode))
        return "cannot run " + path + ": it is not a regular file";
    if (::access(path.c_str(), X_OK) != 0)
        return "cannot run " + path + ": it is not executable";
    return {};
}

} // namespace platform
