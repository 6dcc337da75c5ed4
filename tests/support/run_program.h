// Runs a built program as a user would: arguments, environment additions, standard input;
// collects its exit status and both output streams.
#pragma once

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

struct ProgramResult {
    int exitCode = -1; // -1 when it did not exit normally
    int signal = 0;
    std::string out;
    std::string err;
};

class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::pair<std::string, std::string>>& environment = {}, bool pipeInput = false)
    {
        int in[2] = {-1, -1}, out[2], err[2];
        if ((pipeInput && pipe(in) != 0) || pipe(out) != 0 || pipe(err) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            if (pipeInput) {
                dup2(in[0], STDIN_FILENO);
                close(in[1]); // or the program's input never ends
            }
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            close(out[0]);
            close(err[0]);
            // As a shell starts a program, whatever the test process ignores.
            signal(SIGPIPE, SIG_DFL);
            signal(SIGXFSZ, SIG_DFL);
            for (const auto& [name, value] : environment)
                setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        if (pipeInput) {
            close(in[0]);
            input_ = in[1];
        }
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram() { finish(); }

    // Writes to the program's standard input (when piped); closeInput() ends it.
    bool write(const void* data, std::size_t size)
    {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(input_, bytes, size);
            if (n <= 0)
                return false;
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    void closeInput()
    {
        if (input_ >= 0)
            close(input_);
        input_ = -1;
    }
    void sendSignal(int signal) { kill(pid_, signal); }
    // Stops reading the program's standard output, as `head` does once it has its lines.
    void closeOutput()
    {
        if (out_ >= 0)
            close(out_);
        out_ = -1;
    }
    // Reads until the program has closed its output streams (it has ended) while its input is
    // still open; false when it stays silent for longer than limitMs.
    bool waitForEnd(int limitMs)
    {
        while (err_ >= 0 || out_ >= 0)
            if (!readSome(limitMs))
                return err_ < 0 && out_ < 0;
        return true;
    }

    // Reads what the program writes until something matching `text` appears on standard error or
    // output, or it ends, or (with a limit) it stays silent for longer than limitMs; true when
    // the text appeared.
    bool waitForOutput(const std::string& text, int limitMs = -1)
    {
        while (result_.out.find(text) == std::string::npos && result_.err.find(text) == std::string::npos)
            if (!readSome(limitMs))
                return false;
        return true;
    }

    const ProgramResult& finish()
    {
        if (pid_ <= 0)
            return result_;
        closeInput();
        while (readSome()) {}
        int status = 0;
        waitpid(pid_, &status, 0);
        result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        pid_ = -1;
        return result_;
    }

private:
    // One read from whichever stream has data; false once both have ended, or when nothing
    // came within timeoutMs (-1: no limit).
    bool readSome(int timeoutMs = -1)
    {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (fds[0].fd < 0 && fds[1].fd < 0)
            return false;
        if (poll(fds, 2, timeoutMs) <= 0)
            return false;
        bool open = false;
        std::string* targets[2] = {&result_.out, &result_.err};
        int* descriptors[2] = {&out_, &err_};
        for (int i = 0; i < 2; ++i) {
            if (*descriptors[i] < 0)
                continue;
            if (fds[i].revents != 0) {
                char buffer[4096];
                const ssize_t n = read(*descriptors[i], buffer, sizeof buffer);
                if (n > 0) {
                    targets[i]->append(buffer, static_cast<std::size_t>(n));
                } else {
                    close(*descriptors[i]);
                    *descriptors[i] = -1;
                    continue;
                }
            }
            open = true;
        }
        return open;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int out_ = -1;
    int err_ = -1;
    ProgramResult result_;
};

inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                const std::vector<std::pair<std::string, std::string>>& environment = {})
{
    RunningProgram running(program, arguments, environment);
    return running.finish();
}
