// Audio that software-defined radios (gqrx, SDR++) send over UDP: datagrams of raw signed
// 16-bit little-endian mono PCM, received on a socket bound to an address of this machine
// (127.0.0.1 unless the address says otherwise) and read as a stream that never ends by itself.
// Each datagram delivers its samples; while none come the stream has nothing yet, and the
// reader's timeline makes the pause a silence. A datagram that is not a whole number of samples
// is dropped and counted. Linux listens with POSIX sockets; the Windows build refuses UDP audio.
//
// The socket belongs to the audio input rather than to platform/net (the broker's network
// layer): a platform service uses no other but platform/core, and this socket is only ever
// read as audio.
#pragma once

#include "platform/audio/decoder_input.h"
#include "platform/audio/recording/recording_source.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

// What the text after "udp:" must be, for messages.
inline constexpr char UdpAddressForm[] = "udp:[HOST:]PORT";

// The usage error for `address`, the text after "udp:" ("7355", "0.0.0.0:7355", "[::1]:7355");
// empty when it is well formed and this system listens for UDP audio.
std::string UdpAddressError(const std::string& address);

// What one input tells as it goes: where its socket listens, and the datagrams that were
// dropped for not being a whole number of samples. Noted on the reader's thread, told on another.
class UdpNotices {
public:
    using Teller = std::function<void(const std::string& notice)>;

    // With `tellAtOnce`, the first drop's notice is given to it as it happens, on the reader's
    // thread, rather than kept for untold().
    explicit UdpNotices(std::string input, Teller tellAtOnce = {})
        : input_(std::move(input)), tellAtOnce_(std::move(tellAtOnce))
    {
    }
    // The socket is bound to `endpoint` ("127.0.0.1:7355").
    void bound(const std::string& endpoint);
    void drop(std::size_t bytes);
    // The next notice not yet told (where the socket listens, once; the first drop, once);
    // empty when there is none.
    std::string untold();
    // How many datagrams were dropped in all; empty when none was.
    std::string summary();

private:
    std::string firstDropNotice() const;

    std::mutex mutex_;
    std::string input_;
    Teller tellAtOnce_;
    std::string endpoint_; // where the socket listens, until that is told
    std::uint64_t dropped_ = 0;
    std::size_t firstBytes_ = 0;
    bool dropTold_ = false;
};

// The UDP audio at `address` (as UdpAddressError takes it), at `rate`, with its socket bound
// here so that a port in use or an address not of this machine is said before capture starts;
// `notices` hears where it listens and what its datagrams lose. nullptr with `error` set when it cannot be had.
std::unique_ptr<RecordingSource> OpenUdpSource(const std::string& address, std::uint32_t rate,
                                               const RecordingOptions& options, std::shared_ptr<UdpNotices> notices,
                                               std::string& error);

// The same as a decoder's input, which tells its notices (DecoderInput::untoldNotice, endNotice).
std::unique_ptr<DecoderInput> OpenUdpInput(const InputRequest& request, std::string& error);

} // namespace platform
