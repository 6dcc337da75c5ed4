// The service manager's end of systemd's notification protocol, for tests: an AF_UNIX datagram
// socket bound to a path in a scratch directory, whose path a program finds in NOTIFY_SOCKET,
// and the messages it is sent, each datagram one message ("READY=1", "STATUS=…"). A thread
// takes them as they come, as the manager does, so a sender never waits on a full queue.
#pragma once

#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

class NotifySocket {
public:
    NotifySocket() : path_(directory_.file("notify"))
    {
        EXPECT_LT(path_.size(), sizeof address_.sun_path) << path_;
        address_.sun_family = AF_UNIX;
        std::strncpy(address_.sun_path, path_.c_str(), sizeof address_.sun_path - 1);
        socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address_), sizeof address_), 0)
            << path_ << ": " << std::strerror(errno);
        receiver_ = std::thread([this] { receive(); });
    }
    ~NotifySocket()
    {
        sent();
        ::close(socket_);
    }
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    // What NOTIFY_SOCKET names.
    const std::string& path() const { return path_; }

    // The messages sent so far, in order, once their senders are done: an empty datagram of
    // our own, queued after theirs, ends the taking.
    const std::vector<std::string>& sent()
    {
        if (receiver_.joinable()) {
            const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            EXPECT_EQ(::sendto(sender, "", 0, 0, reinterpret_cast<const sockaddr*>(&address_), sizeof address_), 0)
                << path_ << ": " << std::strerror(errno);
            ::close(sender);
            receiver_.join();
        }
        return messages_;
    }

private:
    void receive()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            messages_.emplace_back(buffer, static_cast<std::size_t>(n));
        }
    }

    ScratchDirectory directory_;
    std::string path_;
    sockaddr_un address_{};
    int socket_ = -1;
    std::vector<std::string> messages_; // the receiver's until it is joined
    std::thread receiver_;
};
