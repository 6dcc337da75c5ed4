// A server on a free loopback port that accepts connections and never says a word: a broker
// that has hung, or something else on its port that waits for a request of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

class SilentListener {
public:
    SilentListener()
    {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(socket_, 8) == 0
            && getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentListener()
    {
        for (const int connection : accepted_)
            close(connection);
        close(socket_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    std::uint16_t port() const { return port_; } // 0 when no port could be had

    // Waits until a client has connected and sent its first bytes (the start of a handshake,
    // left unanswered); the connection stays open and silent. False when that did not come
    // within `limit`.
    bool waitForClient(std::chrono::seconds limit = std::chrono::seconds(20))
    {
        const int milliseconds = static_cast<int>(std::chrono::milliseconds(limit).count());
        pollfd incoming{socket_, POLLIN, 0};
        if (poll(&incoming, 1, milliseconds) != 1)
            return false;
        const int connection = accept(socket_, nullptr, nullptr);
        if (connection < 0)
            return false;
        accepted_.push_back(connection);
        pollfd spoken{connection, POLLIN, 0};
        return poll(&spoken, 1, milliseconds) == 1;
    }

private:
    int socket_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> accepted_;
};
