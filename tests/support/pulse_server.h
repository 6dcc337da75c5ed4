// A PulseAudio server of the test's own, as a desktop runs one: a null sink whose monitor is
// the default source, reached only through a socket in a scratch directory (no system or user
// server is touched), and an ALSA configuration under which `default` is ALSA's pulse plugin.
// Programs get its environment; a recording played into the sink with pacat arrives, in real
// time, at whatever captures `default`.
#pragma once

#include "support/run_program.h"
#include "support/scratch_directory.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// The full path of a program on PATH; empty when there is none.
inline std::string ProgramOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream directories(path ? path : "/usr/bin:/bin");
    for (std::string directory; std::getline(directories, directory, ':');) {
        const std::string candidate = directory + "/" + name;
        if (!directory.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

class PulseServer {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    static constexpr const char* SinkName = "korvale_test";

    // Whether the server can be had at all here: Debian's pulseaudio package is installed.
    static bool Installed() { return !ProgramOnPath("pulseaudio").empty(); }

    // Starts the server and waits until it answers; failure() says why it did not.
    PulseServer()
    {
        std::filesystem::create_directories(dir_.file("home"));
        std::filesystem::create_directories(dir_.file("runtime"));
        std::filesystem::permissions(dir_.file("runtime"), std::filesystem::perms::owner_all);
        std::ofstream(dir_.file("server.pa")) << "load-module module-null-sink sink_name=" << SinkName << "\n"
                                             << "set-default-sink " << SinkName << "\n"
                                             << "set-default-source " << SinkName << ".monitor\n"
                                             << "load-module module-native-protocol-unix auth-anonymous=1 socket="
                                             << socket() << "\n";
        std::ofstream(dir_.file("asound.conf")) << "</usr/share/alsa/alsa.conf>\n"
                                               << "pcm.!default { type pulse }\n"
                                               << "ctl.!default { type pulse }\n";
        pactl_ = ProgramOnPath("pactl");
        pacat_ = ProgramOnPath("pacat");
        if (pactl_.empty() || pacat_.empty()) {
            failure_ = "pactl and pacat are missing (Debian's pulseaudio-utils package)";
            return;
        }
        if (!std::filesystem::exists("/usr/share/alsa/alsa.conf")) {
            failure_ = "ALSA's /usr/share/alsa/alsa.conf is missing";
            return;
        }
        start();
    }
    ~PulseServer()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Empty once the server answers.
    const std::string& failure() const { return failure_; }

    // What a client needs: the server's socket, the ALSA configuration, and a home of its own
    // (no user's ~/.asoundrc or client.conf).
    Environment clientEnvironment() const
    {
        return {{"PULSE_SERVER", "unix:" + socket()},
                {"ALSA_CONFIG_PATH", dir_.file("asound.conf")},
                {"HOME", dir_.file("home")},
                {"XDG_RUNTIME_DIR", dir_.file("runtime")}};
    }

    // pactl with these arguments against the server, in English whatever the locale.
    ProgramResult pactl(const std::vector<std::string>& arguments) const
    {
        Environment environment = clientEnvironment();
        environment.emplace_back("LC_ALL", "C");
        return RunProgram(pactl_, arguments, environment);
    }

    // Waits until something records from the sink's monitor: a capture stream that is running
    // (not corked, as one is that is only being looked at or not yet started).
    bool waitForRecording(std::chrono::seconds limit) const
    {
        return waitFor(limit, [this] { return pactl({"list", "source-outputs"}).out.find("Corked: no") != std::string::npos; });
    }

    // Plays a recording into the sink with pacat, in real time; pacat's result once all is played.
    ProgramResult play(const std::string& path) const
    {
        return RunProgram(pacat_, {"--playback", "--device=" + std::string(SinkName), "--file-format=wav", path},
                          clientEnvironment());
    }

    std::string log() const
    {
        std::ifstream file(dir_.file("pulse.log"));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    std::string socket() const { return dir_.file("native"); }

    template <typename Condition>
    static bool waitFor(std::chrono::seconds limit, Condition condition)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the next look
        }
        return true;
    }

    // As root it warns that it is meant for --system and runs on; either way it stays in the
    // foreground, never exits for want of clients, and asks for no real-time scheduling.
    void start()
    {
        const std::string program = ProgramOnPath("pulseaudio");
        const std::vector<std::string> arguments = {"pulseaudio", "-n", "-F", dir_.file("server.pa"),
                                                    "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                                    "--realtime=no", "--high-priority=no",
                                                    "--log-target=newfile:" + dir_.file("pulse.log")};
        pid_ = ::fork();
        if (pid_ == 0) {
            setenv("HOME", dir_.file("home").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", dir_.file("runtime").c_str(), 1);
            setenv("PULSE_RUNTIME_PATH", dir_.file("runtime").c_str(), 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_.file("no-bus")).c_str(), 1); // no desktop's bus
            unsetenv("PULSE_SERVER");
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        const bool answered = waitFor(std::chrono::seconds(30), [this] {
            return exited() || (std::filesystem::exists(socket()) && pactl({"info"}).exitCode == 0);
        });
        if (exited())
            failure_ = "pulseaudio ended at once: " + log();
        else if (!answered)
            failure_ = "pulseaudio did not answer within 30 s: " + log();
    }

    bool exited()
    {
        if (pid_ <= 0)
            return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_)
            return false;
        pid_ = -1;
        return true;
    }

    ScratchDirectory dir_;
    std::string pactl_;
    std::string pacat_;
    pid_t pid_ = -1;
    std::string failure_;
};
