// Sends raw 16-bit mono PCM from a file to a UDP port of 127.0.0.1 as an SDR program does, in
// datagrams of 1024 samples, at a multiple of real time (each datagram due by the count of
// samples sent before it), and prints how long the sending took; for bench/udp_speed.sh.
//   udp_sender FILE PORT RATE SPEED
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: udp_sender FILE PORT RATE SPEED\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const long port = std::strtol(argv[2], nullptr, 10);
    const double bytesPerSecond = 2.0 * std::strtod(argv[3], nullptr) * std::strtod(argv[4], nullptr);
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    constexpr std::size_t DatagramBytes = 2048;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < bytes.size(); at += DatagramBytes) {
        std::this_thread::sleep_until(start + std::chrono::duration<double>(static_cast<double>(at) / bytesPerSecond));
        const std::size_t size = std::min(DatagramBytes, bytes.size() - at);
        if (::sendto(fd, bytes.data() + at, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
            std::perror("udp_sender: sendto");
            return 1;
        }
    }
    std::printf("%.3f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ::close(fd);
    return 0;
}
