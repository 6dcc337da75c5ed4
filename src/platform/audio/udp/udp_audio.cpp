#include "platform/audio/udp/udp_audio.h"

#include <utility>

namespace platform {

namespace {

std::string Datagrams(std::uint64_t count) { return std::to_string(count) + (count == 1 ? " datagram" : " datagrams"); }

class UdpInput final : public DecoderInput {
public:
    UdpInput(std::unique_ptr<RecordingSource> source, std::shared_ptr<UdpNotices> notices)
        : source_(source.get()), notices_(std::move(notices))
    {
        system_.add(std::move(source));
    }
    WaveInSystem& system() override { return system_; }
    std::uint32_t deviceId() const override { return 0; }
    std::string error() override { return source_->error(); }
    // Datagrams carry no rate, but a stream that never ends needs no hint about it at its end.
    std::optional<std::uint32_t> rawPcmRate() const override { return std::nullopt; }
    std::string untoldNotice() override { return notices_->untold(); }
    std::string endNotice() override { return notices_->summary(); }

private:
    SourceWaveInSystem system_;
    RecordingSource* source_; // in system_
    std::shared_ptr<UdpNotices> notices_;
};

} // namespace

void UdpNotices::bound(const std::string& endpoint)
{
    std::lock_guard guard(mutex_);
    endpoint_ = endpoint;
}

void UdpNotices::drop(std::size_t bytes)
{
    std::string notice;
    {
        std::lock_guard guard(mutex_);
        if (dropped_++ == 0)
            firstBytes_ = bytes;
        if (!tellAtOnce_ || dropTold_)
            return;
        dropTold_ = true;
        notice = firstDropNotice();
    }
    tellAtOnce_(notice);
}

std::string UdpNotices::untold()
{
    std::lock_guard guard(mutex_);
    if (!endpoint_.empty())
        return input_ + ": listening on " + std::exchange(endpoint_, std::string());
    if (dropped_ == 0 || dropTold_)
        return {};
    dropTold_ = true;
    return firstDropNotice();
}

std::string UdpNotices::firstDropNotice() const
{
    return input_ + ": a datagram of " + std::to_string(firstBytes_) + (firstBytes_ == 1 ? " byte" : " bytes")
        + " is not a whole number of 16-bit samples and was dropped; so will every such datagram be, and "
          "their count is told at the end";
}

std::string UdpNotices::summary()
{
    std::lock_guard guard(mutex_);
    if (dropped_ == 0)
        return {};
    return input_ + ": " + Datagrams(dropped_) + " dropped that " + (dropped_ == 1 ? "was" : "were")
        + " not a whole number of 16-bit samples";
}

std::unique_ptr<DecoderInput> OpenUdpInput(const InputRequest& request, std::string& error)
{
    auto notices = std::make_shared<UdpNotices>("udp:" + request.name);
    std::unique_ptr<RecordingSource> source =
        OpenUdpSource(request.name, request.rate, request.recording, notices, error);
    if (!source)
        return nullptr;
    return std::make_unique<UdpInput>(std::move(source), std::move(notices));
}

} // namespace platform
