// A mosquitto broker of the test's own on a free loopback port, started from a configuration in
// a scratch directory (the system's broker and its configuration are never touched), stopped
// and started again on the same port when a test asks.
#pragma once

#include "support/scratch_directory.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A loopback port that nothing listens on just now.
inline std::uint16_t FreeLoopbackPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    std::uint16_t port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(probe);
    return port;
}

inline bool AcceptsConnections(std::uint16_t port)
{
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(client);
    return connected;
}

class MosquittoBroker {
public:
    static constexpr const char* Program = "/usr/sbin/mosquitto"; // Debian's mosquitto package

    // A plain listener on port(); `settings` are further lines of its configuration (more
    // listeners, TLS, a password file). Messages and sessions survive a restart.
    explicit MosquittoBroker(const std::vector<std::string>& settings = {}) : port_(FreeLoopbackPort())
    {
        std::ofstream config(dir_.file("mosquitto.conf"));
        config << "per_listener_settings true\n"
               << "user root\n" // as root it would switch to the mosquitto user, who cannot read the scratch files
               << "persistence true\n"
               << "persistence_location " << dir_.path().string() << "/\n"
               << "log_dest none\n"
               << "listener " << port_ << " 127.0.0.1\n"
               << "allow_anonymous true\n";
        for (const std::string& line : settings)
            config << line << "\n";
    }
    ~MosquittoBroker() { stop(); }
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    std::uint16_t port() const { return port_; }
    std::string file(const std::string& name) const { return dir_.file(name); }

    // Starts the broker and waits until it accepts connections on `readyPort` (its first
    // listener's by default); false when it ended instead or took longer than 20 s.
    bool start(std::uint16_t readyPort = 0)
    {
        const std::string config = dir_.file("mosquitto.conf");
        const std::string output = dir_.file("mosquitto.out"); // its warning about running as root, and its errors
        pid_ = fork();
        if (pid_ == 0) {
            const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(file, STDOUT_FILENO);
            dup2(file, STDERR_FILENO);
            close_range(3, ~0u, 0); // nothing of the test's, such as the write end of a program's input pipe
            execl(Program, Program, "-c", config.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!AcceptsConnections(readyPort != 0 ? readyPort : port_)) {
            int status = 0;
            if (pid_ < 0 || waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // between tries of the condition
        }
        return true;
    }

    // Ends the broker as a service stop does (it saves its sessions and retained messages).
    void stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    ScratchDirectory dir_;
    std::uint16_t port_;
    pid_t pid_ = -1;
};
