// A PulseAudio server of the test's own, as a desktop runs one: a null sink whose monitor is
// the default source, reached only through a socket in a scratch directory (no system or user
// server is touched), and an ALSA configuration under which `default` is ALSA's pulse plugin.
// The server is scripts/pulse-sink.sh's, the one the Windows build's tests use through Wine.
// Programs get its environment; a recording played into the sink with pacat arrives, in real
// time, at whatever captures `default`.
#pragma once

#include "support/run_program.h"
#include "support/scratch_directory.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

    static constexpr const char* SinkName = "korvale_test"; // the script's
    static constexpr const char* PulseSinkScript = KORVALE_PULSE_SINK_SCRIPT;

    // The silence a recording played into the sink starts with. A server that has fallen behind
    // may take a new playback stream's first buffer (pacat's is 2 s) into the monitor in one burst,
    // more than a capture's buffer holds: once in CI the first 2.7 s played never reached the
    // capture, and the whole run was a second shorter. A frame that starts the capture's audio
    // still needs no silence before it, so this proves the same.
    static constexpr std::int32_t LeadInMs = 3000;

    // Whether the server can be had at all here: Debian's pulseaudio package is installed.
    static bool Installed() { return !ProgramOnPath("pulseaudio").empty(); }

    // Starts the server and waits until it answers; failure() says why it did not.
    PulseServer()
    {
        std::filesystem::create_directories(dir_.file("home"));
        // Without shared memory: a client whose server is killed while it imports the server's
        // memory blocks may wait in libpulse for ever, holding its mainloop's lock.
        std::ofstream(dir_.file("client.conf")) << "enable-shm = no\n";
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
        const ProgramResult started = RunProgram(PulseSinkScript, {"start", dir_.path().string()});
        started_ = started.exitCode == 0;
        if (!started_)
            failure_ = "scripts/pulse-sink.sh did not start the server: " + started.err;
    }
    ~PulseServer()
    {
        if (started_) {
            resume(); // a stopped server would not hear the script's SIGTERM
            RunProgram(PulseSinkScript, {"stop", dir_.path().string()});
        }
    }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Empty once the server answers.
    const std::string& failure() const { return failure_; }

    // What a client needs: the server's socket, the ALSA configuration, a client configuration
    // and a home of its own (no user's ~/.asoundrc or client.conf).
    Environment clientEnvironment() const
    {
        return {{"PULSE_SERVER", "unix:" + socket()},
                {"PULSE_CLIENTCONFIG", dir_.file("client.conf")},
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
        return waitFor(limit, [this] {
            return pactl({"list", "source-outputs"}).out.find("Corked: no") != std::string::npos;
        });
    }

    // Plays a recording into the sink with pacat, in real time; pacat's result once all is played.
    ProgramResult play(const std::string& path) const
    {
        return RunProgram(pacat_, {"--playback", "--device=" + std::string(SinkName), "--file-format=wav", path},
                          clientEnvironment());
    }

    // Stops the server's process (SIGSTOP): its socket stays open and nothing answers on it, as
    // a sound server that hangs, or is being restarted, does. resume() lets it go on.
    bool freeze() const { return signalServer(SIGSTOP); }
    bool resume() const { return signalServer(SIGCONT); }

    // Kills the server (SIGKILL), as a crash does, and waits until it is gone; restart() starts
    // a new one on the same socket and waits until it answers. Empty when it did, else why not.
    std::string kill() const
    {
        pid_t pid = 0;
        std::ifstream(dir_.file("pid")) >> pid;
        if (pid <= 0 || ::kill(pid, SIGKILL) != 0)
            return "the server's process could not be killed";
        return waitFor(std::chrono::seconds(30), [this] { return pactl({"info"}).exitCode != 0; })
            ? ""
            : "the server still answered after SIGKILL";
    }
    std::string restart() const
    {
        const ProgramResult started = RunProgram(PulseSinkScript, {"start", dir_.path().string()});
        return started.exitCode == 0 ? "" : "scripts/pulse-sink.sh did not start the server again: " + started.err;
    }

    std::string log() const
    {
        std::ifstream file(dir_.file("server.log"));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    std::string socket() const { return dir_.file("native"); }

    bool signalServer(int signal) const
    {
        pid_t pid = 0;
        std::ifstream(dir_.file("pid")) >> pid;
        return pid > 0 && ::kill(pid, signal) == 0;
    }

    template <typename Condition> static bool waitFor(std::chrono::seconds limit, Condition condition)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the next look
        }
        return true;
    }

    ScratchDirectory dir_;
    std::string pactl_;
    std::string pacat_;
    bool started_ = false;
    std::string failure_;
};
