// UDP audio on Linux: a datagram socket bound to the address given, read with poll() and
// recv(), one datagram at a time.
#include "platform/audio/recording/raw_stream_source.h"
#include "platform/audio/udp/udp_audio.h"
#include "platform/core/system_error.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Bounds each wait in receive(), so a reader gets control back as NotYet after about a tenth of a
// second of silence instead of blocking until a sender appears.
constexpr int ReceiveWaitMs = 100;
constexpr std::size_t MaxDatagramBytes = 65536; // more than a UDP datagram can carry
constexpr int ReceiveBufferBytes = 4 << 20;     // a few seconds of 48 kHz audio, where the system allows it

// Room for either address family; length tells bind() how much of it the chosen family uses. The
// text goes into messages and to the notices, with the default host filled in.
struct UdpEndpoint {
    sockaddr_storage address{};
    socklen_t length = 0;
    std::string text; // "127.0.0.1:7355", "[::1]:7355"
};

// Digits only, so signs, spaces and an empty string are refused. Leading zeros pass: "07355" gives
// 7355. A number too long for unsigned long comes back as a failure from from_chars, and 70000
// falls to the range check.
std::optional<std::uint16_t> ParsePort(const std::string& text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    unsigned long port = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (failure != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

bool ParseHost(const std::string& host, bool bracketed, std::uint16_t port, UdpEndpoint& endpoint)
{
    if (bracketed) {
        auto& six = reinterpret_cast<sockaddr_in6&>(endpoint.address);
        six.sin6_family = AF_INET6;
        six.sin6_port = htons(port);
        endpoint.length = sizeof six;
        return ::inet_pton(AF_INET6, host.c_str(), &six.sin6_addr) == 1;
    }
    auto& four = reinterpret_cast<sockaddr_in&>(endpoint.address);
    four.sin_family = AF_INET;
    four.sin_port = htons(port);
    endpoint.length = sizeof four;
    return ::inet_pton(AF_INET, host.c_str(), &four.sin_addr) == 1;
}

// The address "[HOST:]PORT" names, or nothing with the usage error.
std::optional<UdpEndpoint> ParseEndpoint(const std::string& address, std::string& error)
{
    const std::string input = "\"udp:" + address + "\"";
    if (address.empty()) {
        error = "udp: needs a port, e.g. udp:7355 or udp:127.0.0.1:7355";
        return std::nullopt;
    }
    const bool bracketed = address.front() == '[';
    std::string host = "127.0.0.1", portText = address;
    if (bracketed) {
        const std::size_t close = address.find(']');
        // Makes sure a colon follows the bracket, which also keeps close + 2 within the string for
        // substr below. For "[::1]:7355" close is 4, the host is the 3 characters from 1, and the
        // port starts at 6.
        if (close == std::string::npos || close + 1 >= address.size() || address[close + 1] != ':') {
            error =
                "the UDP address " + input + " must be " + UdpAddressForm + ", an IPv6 host in brackets: [::1]:7355";
            return std::nullopt;
        }
        host = address.substr(1, close - 1);
        portText = address.substr(close + 2);
    } else if (const std::size_t colon = address.rfind(':'); colon != std::string::npos) {
        // Splitting at the last colon leaves an IPv6 address without brackets to fail as a host:
        // "::1:7355" gives host "::1", which is no IPv4 address.
        host = address.substr(0, colon);
        portText = address.substr(colon + 1);
    }
    const std::optional<std::uint16_t> port = ParsePort(portText);
    if (!port) {
        error = "the UDP port in " + input + " must be a whole number from 1 to 65535, not \"" + portText + "\"";
        return std::nullopt;
    }
    UdpEndpoint endpoint;
    if (!ParseHost(host, bracketed, *port, endpoint)) {
        error = "the UDP host in " + input + " must be an IPv4 address (127.0.0.1) or an IPv6 address in brackets "
            + "([::1]), not \"" + host + "\"";
        return std::nullopt;
    }
    endpoint.text = (bracketed ? "[" + host + "]" : host) + ":" + std::to_string(*port);
    return endpoint;
}

// A bound socket, closed with it.
class UdpSocket {
public:
    explicit UdpSocket(int fd) : fd_(fd) {}
    // Closes unconditionally, so only a descriptor that socket() really returned may be wrapped.
    // Copies are deleted because two owners would close the same number twice.
    ~UdpSocket() { ::close(fd_); }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::unique_ptr<UdpSocket> Bind(const UdpEndpoint& endpoint, std::string& error)
{
    const int fd = ::socket(endpoint.address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = SystemErrorText(errno);
        return nullptr;
    }
    auto socket = std::make_unique<UdpSocket>(fd);
    const int size = ReceiveBufferBytes;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size); // a smaller buffer still works
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&endpoint.address), endpoint.length) != 0) {
        // errno is read before the return destroys the socket, whose close() could change it.
        error = SystemErrorText(errno);
        return nullptr;
    }
    return socket;
}

// Mono 16-bit samples from a bound socket, one datagram held at a time. A read first hands out
// what is left of that datagram and waits on the socket only when nothing is. It never returns 0,
// which BlockConverter takes for the end of the input: a quiet stream is NotYet, however long it
// lasts.
class UdpSource final : public FrameSource {
public:
    UdpSource(std::unique_ptr<UdpSocket> socket, std::string name, std::uint32_t rate,
              std::shared_ptr<UdpNotices> notices)
        : socket_(std::move(socket)), name_(std::move(name)), rate_(rate), notices_(std::move(notices)),
          datagram_(MaxDatagramBytes)
    {
    }

    const std::string& name() const override { return name_; }
    std::uint32_t channels() const override { return 1; }
    std::uint32_t rate() const override { return rate_; }
    const std::string& error() const override { return error_; }
    bool holdsShorts() const override { return true; }
    // Makes BlockConverter ask for its shorter stream reads.
    bool waitsForInput() const override { return true; }
    bool isRawPcm() const override { return true; }
    std::int64_t read(float* frames, std::int64_t maxFrames) override { return readAs(frames, maxFrames); }
    std::int64_t readShorts(std::int16_t* frames, std::int64_t maxFrames) override { return readAs(frames, maxFrames); }

private:
    // The next datagram's samples, when one comes within the wait; Failed or NotYet when not.
    std::int64_t receive()
    {
        // Called only with samplesLeft_ at 0, since recv() overwrites the datagram buffer from its
        // start.
        pollfd waitFor{socket_->fd(), POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, ReceiveWaitMs);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            return NotYet;
        // A failed poll() skips recv(), so errno still holds poll's own reason for the checks
        // below.
        const ssize_t got = ready < 0 ? -1 : ::recv(socket_->fd(), datagram_.data(), datagram_.size(), 0);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                return NotYet;
            error_ = InputMessage("Cannot read", name_, ": " + SystemErrorText(errno));
            return Failed;
        }
        const auto bytes = static_cast<std::size_t>(got);
        // Half a sample at the end means the payload is not plain 16-bit PCM, so the whole
        // datagram is reported and dropped. samplesLeft_ stays 0, and the next read waits for
        // another.
        if (bytes % 2 != 0) {
            notices_->drop(bytes);
            return NotYet;
        }
        samplesAt_ = 0;
        samplesLeft_ = bytes / 2;
        // An empty datagram is valid UDP but must not be passed on as 0 samples, which would end
        // the input.
        return samplesLeft_ == 0 ? NotYet : static_cast<std::int64_t>(samplesLeft_);
    }

    static void Store(std::int16_t value, std::int16_t& frame) { frame = value; }
    // Full scale is 1.0: -32768 gives -1.0 and 16384 gives 0.5.
    static void Store(std::int16_t value, float& frame) { frame = static_cast<float>(value) / 32768.0f; }

    // The samples left of the latest datagram, as many as there is room for.
    template <typename Frame> std::int64_t readAs(Frame* frames, std::int64_t maxFrames)
    {
        if (maxFrames < 1)
            return NotYet;
        // The test below covers both NotYet and Failed, so both codes must stay negative.
        if (samplesLeft_ == 0)
            if (const std::int64_t got = receive(); got < 0)
                return got;
        // A datagram may outlast one read. With 3000 bytes and room for 1024 frames, the first
        // read gives 1024 samples and the second the remaining 476, starting at byte 2048, without
        // touching the socket.
        const std::size_t count = std::min(samplesLeft_, static_cast<std::size_t>(maxFrames));
        const unsigned char* bytes = datagram_.data() + 2 * samplesAt_;
        // Each sample is put together low byte first, so the result does not depend on the
        // machine's byte order: bytes 00 80 give 0x8000, which is -32768.
        for (std::size_t i = 0; i < count; ++i)
            Store(static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i])
                                            | static_cast<std::uint16_t>(bytes[2 * i + 1] << 8)),
                  frames[i]);
        samplesAt_ += count;
        samplesLeft_ -= count;
        return static_cast<std::int64_t>(count);
    }

    std::unique_ptr<UdpSocket> socket_;
    std::string name_;
    std::uint32_t rate_;
    std::shared_ptr<UdpNotices> notices_;
    std::string error_;
    std::vector<unsigned char> datagram_;
    std::size_t samplesAt_ = 0;   // the first sample of the datagram not yet delivered
    std::size_t samplesLeft_ = 0; // how many of its samples are not
};

} // namespace

// Parses the address and discards the result, opening no socket. ParseEndpoint leaves the error
// alone on success, so an empty string means the address is well formed.
std::string UdpAddressError(const std::string& address)
{
    std::string error;
    ParseEndpoint(address, error);
    return error;
}

// The address and the rate are checked before any socket exists; binding is left to the function
// given to OpenCheckedSource. That function holds its own copies of the endpoint, name and rate,
// and shares the notices with the source it makes.
std::unique_ptr<RecordingSource> OpenUdpSource(const std::string& address, std::uint32_t rate,
                                               const RecordingOptions& options, std::shared_ptr<UdpNotices> notices,
                                               std::string& error)
{
    const std::string name = "udp:" + address;
    const std::optional<UdpEndpoint> endpoint = ParseEndpoint(address, error);
    if (!endpoint)
        return nullptr;
    // On success this leaves the error empty.
    if (error = RawRateError(rate, name); !error.empty())
        return nullptr;
    return OpenCheckedSource(
        name,
        [endpoint = *endpoint, name, rate, notices](std::string& e) -> std::unique_ptr<FrameSource> {
            std::string why;
            std::unique_ptr<UdpSocket> socket = Bind(endpoint, why);
            if (!socket) {
                e = InputMessage("Cannot listen on", name, " (" + endpoint.text + "): " + why);
                return nullptr;
            }
            // Announced only once bind() has succeeded, so the notice never names an address that
            // is not being listened on.
            notices->bound(endpoint.text);
            return std::make_unique<UdpSource>(std::move(socket), name, rate, notices);
        },
        options, error);
}

} // namespace platform
