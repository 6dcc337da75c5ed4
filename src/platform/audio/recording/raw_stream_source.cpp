#include "platform/audio/recording/raw_stream_source.h"

#include "platform/core/crt.h"
#include "platform/core/input_stream.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

constexpr std::chrono::milliseconds ReadWait{100};

class RawStreamSource final : public FrameSource {
public:
    RawStreamSource(std::unique_ptr<InputStream> stream, std::string name, std::uint32_t rate)
        : stream_(std::move(stream)), name_(std::move(name)), rate_(rate)
    {
    }

    const std::string& name() const override { return name_; }
    std::uint32_t channels() const override { return 1; }
    std::uint32_t rate() const override { return rate_; }
    const std::string& error() const override { return error_; }

    std::int64_t read(float* frames, std::int64_t maxFrames) override
    {
        if (maxFrames < 1)
            return NotYet; // no room: nothing is taken from the stream
        const auto room = std::min(bytes_.size() / 2, static_cast<std::size_t>(maxFrames));
        const std::size_t wanted = room * 2 - carried_;
        const std::int64_t got = stream_->read(bytes_.data() + carried_, wanted, ReadWait);
        if (got == InputStream::NotYet)
            return NotYet;
        if (got < 0) {
            error_ = InputMessage("Cannot read", name_, ": " + stream_->error());
            return Failed;
        }
        if (got == 0)
            return 0; // a last odd byte is half a sample: nothing to deliver
        const std::size_t total = carried_ + static_cast<std::size_t>(got);
        const std::size_t count = total / 2;
        for (std::size_t i = 0; i < count; ++i) {
            const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes_[2 * i])
                                                         | static_cast<std::uint16_t>(bytes_[2 * i + 1] << 8));
            frames[i] = static_cast<float>(value) / 32768.0f;
        }
        carried_ = total % 2;
        if (carried_)
            bytes_[0] = bytes_[total - 1];
        return count == 0 ? NotYet : static_cast<std::int64_t>(count);
    }

private:
    std::unique_ptr<InputStream> stream_;
    std::string name_;
    std::uint32_t rate_;
    std::string error_;
    std::array<unsigned char, 8192> bytes_{};
    std::size_t carried_ = 0;
};

bool RateUsable(std::uint32_t rate, const std::string& name, std::string& error)
{
    if (rate >= MinSourceRate && rate <= MaxSourceRate)
        return true;
    error = InputMessage("Stream", name,
                         ": a sample rate of " + FormatInt(static_cast<int>(std::min<std::uint32_t>(rate, 2147483647u)))
                             + " Hz cannot be decoded (4000 to 768000 Hz can)");
    return false;
}

} // namespace

std::unique_ptr<FrameSource> OpenRawStreamSource(int fd, bool ownsFd, const std::string& name, std::uint32_t rate,
                                                 std::string& error)
{
    std::unique_ptr<InputStream> stream = DescriptorInputStream(fd, ownsFd); // closes an owned fd if refused
    if (!RateUsable(rate, name, error))
        return nullptr;
    return std::make_unique<RawStreamSource>(std::move(stream), name, rate);
}

std::unique_ptr<FrameSource> OpenRawStreamSource(const std::string& path, std::uint32_t rate, std::string& error)
{
    const std::string name = path == "-" ? "standard input" : path;
    if (!RateUsable(rate, name, error))
        return nullptr;
    std::string why;
    std::unique_ptr<InputStream> stream = path == "-" ? StandardInputStream() : OpenInputStream(path, why);
    if (!stream) {
        error = InputMessage("Cannot open", path, ": " + why);
        return nullptr;
    }
    return std::make_unique<RawStreamSource>(std::move(stream), name, rate);
}

} // namespace platform
