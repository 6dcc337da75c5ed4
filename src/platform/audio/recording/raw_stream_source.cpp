#include "platform/audio/recording/raw_stream_source.h"

#include "platform/core/crt.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

constexpr std::chrono::milliseconds ReadWait{100};

class RawStreamSource final : public FrameSource {
public:
    RawStreamSource(std::unique_ptr<InputStream> stream, std::string name, std::uint32_t rate,
                    std::vector<unsigned char> taken)
        : stream_(std::move(stream)), name_(std::move(name)), rate_(rate), taken_(std::move(taken))
    {
    }

    const std::string& name() const override { return name_; }
    std::uint32_t channels() const override { return 1; }
    std::uint32_t rate() const override { return rate_; }
    const std::string& error() const override { return error_; }

    std::int64_t read(float* frames, std::int64_t maxFrames) override { return readAs(frames, maxFrames); }
    bool holdsShorts() const override { return true; }
    bool waitsForInput() const override { return true; }
    bool isRawPcm() const override { return true; }
    std::int64_t readShorts(std::int16_t* frames, std::int64_t maxFrames) override { return readAs(frames, maxFrames); }

private:
    // Up to `wanted` of the bytes taken from the stream before this source began, after the
    // bytes carried over; how many.
    std::size_t takeFromTaken(std::size_t wanted)
    {
        const std::size_t n = std::min(wanted, taken_.size() - takenUsed_);
        std::copy_n(taken_.begin() + static_cast<std::ptrdiff_t>(takenUsed_), n,
                    bytes_.begin() + static_cast<std::ptrdiff_t>(carried_));
        takenUsed_ += n;
        return n;
    }

    template <typename Frame> std::int64_t readAs(Frame* frames, std::int64_t maxFrames)
    {
        if (maxFrames < 1)
            return NotYet; // no room: nothing is taken from the stream
        const auto room = std::min(bytes_.size() / 2, static_cast<std::size_t>(maxFrames));
        const std::size_t wanted = room * 2 - carried_;
        if (takenUsed_ < taken_.size())
            return convert(frames, takeFromTaken(wanted));
        const std::int64_t got = stream_->read(bytes_.data() + carried_, wanted, ReadWait);
        if (got == InputStream::NotYet)
            return NotYet;
        if (got < 0) {
            error_ = InputMessage("Cannot read", name_, ": " + stream_->error());
            return Failed;
        }
        if (got == 0)
            return 0; // a last odd byte is half a sample: nothing to deliver
        return convert(frames, static_cast<std::size_t>(got));
    }

    static void Store(std::int16_t value, std::int16_t& frame) { frame = value; }
    static void Store(std::int16_t value, float& frame) { frame = static_cast<float>(value) / 32768.0f; }

    // The samples in the carried bytes and the `got` after them; an odd last byte is carried.
    template <typename Frame> std::int64_t convert(Frame* frames, std::size_t got)
    {
        const std::size_t total = carried_ + got;
        const std::size_t count = total / 2;
        for (std::size_t i = 0; i < count; ++i)
            Store(static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes_[2 * i])
                                            | static_cast<std::uint16_t>(bytes_[2 * i + 1] << 8)),
                  frames[i]);
        carried_ = total % 2;
        if (carried_)
            bytes_[0] = bytes_[total - 1];
        return count == 0 ? NotYet : static_cast<std::int64_t>(count);
    }

    std::unique_ptr<InputStream> stream_;
    std::string name_;
    std::uint32_t rate_;
    std::string error_;
    std::vector<unsigned char> taken_;
    std::size_t takenUsed_ = 0;
    std::array<unsigned char, 8192> bytes_{};
    std::size_t carried_ = 0;
};

} // namespace

std::string RawRateError(std::uint32_t rate, const std::string& name)
{
    if (rate >= MinSourceRate && rate <= MaxSourceRate)
        return {};
    return InputMessage("Stream", name,
                        ": a sample rate of " + FormatInt(static_cast<int>(std::min<std::uint32_t>(rate, 2147483647u)))
                            + " Hz cannot be decoded (4000 to 768000 Hz can)");
}

std::unique_ptr<FrameSource> OpenRawStreamSource(std::unique_ptr<InputStream> stream, const std::string& name,
                                                 std::uint32_t rate, std::string& error,
                                                 std::vector<unsigned char> taken)
{
    error = RawRateError(rate, name);
    if (!error.empty())
        return nullptr;
    return std::make_unique<RawStreamSource>(std::move(stream), name, rate, std::move(taken));
}

std::unique_ptr<FrameSource> OpenRawStreamSource(int fd, bool ownsFd, const std::string& name, std::uint32_t rate,
                                                 std::string& error)
{
    return OpenRawStreamSource(DescriptorInputStream(fd, ownsFd), name, rate, error);
}

} // namespace platform
