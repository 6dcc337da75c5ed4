// UDP audio as an SDR program sends it, for tests: a datagram socket on a loopback address
// (IPv4 or IPv6), a free port, and raw 16-bit little-endian PCM in datagrams of 1024 samples.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

inline constexpr std::size_t DatagramSamples = 1024;

// A datagram socket of the test's own on a loopback address, IPv4 or IPv6.
class LoopbackSocket {
public:
    explicit LoopbackSocket(bool six) : six_(six), fd_(::socket(six ? AF_INET6 : AF_INET, SOCK_DGRAM, 0)) {}
    ~LoopbackSocket() { ::close(fd_); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    // Bound to `port` (0: one the system chooses); false when it cannot be.
    bool bind(std::uint16_t port)
    {
        const sockaddr_storage address = to(port);
        return ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length()) == 0;
    }
    std::uint16_t port() const
    {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        return ntohs(six_ ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                          : reinterpret_cast<sockaddr_in&>(address).sin_port);
    }
    bool send(std::uint16_t port, const void* bytes, std::size_t size) const
    {
        const sockaddr_storage address = to(port);
        return ::sendto(fd_, bytes, size, 0, reinterpret_cast<const sockaddr*>(&address), length())
            == static_cast<ssize_t>(size);
    }

private:
    sockaddr_storage to(std::uint16_t port) const
    {
        sockaddr_storage address{};
        if (six_) {
            auto& a = reinterpret_cast<sockaddr_in6&>(address);
            a.sin6_family = AF_INET6;
            a.sin6_port = htons(port);
            a.sin6_addr = in6addr_loopback;
        } else {
            auto& a = reinterpret_cast<sockaddr_in&>(address);
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        }
        return address;
    }
    socklen_t length() const { return six_ ? sizeof(sockaddr_in6) : sizeof(sockaddr_in); }

    bool six_;
    int fd_;
};

// A port of the loopback address that nothing holds at the moment.
inline std::uint16_t FreePort(bool six)
{
    LoopbackSocket probe(six);
    return probe.bind(0) ? probe.port() : 0;
}

// Sends `samples` at `rate` in datagrams of 1024 at `speed` times real time, each due by the
// count of samples sent before it, and the datagrams of `odd` (not whole samples) after the
// datagram `oddAfter`.
inline void SendAudio(const LoopbackSocket& sender, std::uint16_t port, const std::vector<std::int16_t>& samples,
                      int rate, int speed, std::size_t oddAfter, const std::vector<std::vector<unsigned char>>& odd)
{
    const auto start = std::chrono::steady_clock::now();
    std::size_t datagram = 0;
    for (std::size_t at = 0; at < samples.size(); at += DatagramSamples, ++datagram) {
        std::this_thread::sleep_until(
            start + std::chrono::microseconds(at * 1000000 / static_cast<std::size_t>(rate * speed)));
        std::vector<unsigned char> bytes;
        for (std::size_t i = at; i < std::min(at + DatagramSamples, samples.size()); ++i) {
            const auto sample = static_cast<std::uint16_t>(samples[i]);
            bytes.push_back(static_cast<unsigned char>(sample & 0xFF));
            bytes.push_back(static_cast<unsigned char>(sample >> 8));
        }
        ASSERT_TRUE(sender.send(port, bytes.data(), bytes.size())) << std::strerror(errno);
        if (datagram != oddAfter)
            continue;
        for (const std::vector<unsigned char>& piece : odd)
            ASSERT_TRUE(sender.send(port, piece.data(), piece.size())) << std::strerror(errno);
    }
}
