#include "platform/audio/recording/raw_stream_source.h"

#include "platform/core/crt.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int PollSliceMs = 100;

class RawStreamSource final : public FrameSource {
public:
    RawStreamSource(int fd, bool ownsFd, std::string name, std::uint32_t rate)
        : fd_(fd), ownsFd_(ownsFd), name_(std::move(name)), rate_(rate)
    {
    }
    ~RawStreamSource() override
    {
        if (ownsFd_)
            ::close(fd_);
    }
    RawStreamSource(const RawStreamSource&) = delete;
    RawStreamSource& operator=(const RawStreamSource&) = delete;

    const std::string& name() const override { return name_; }
    std::uint32_t channels() const override { return 1; }
    std::uint32_t rate() const override { return rate_; }
    const std::string& error() const override { return error_; }

    std::int64_t read(float* frames, std::int64_t maxFrames) override
    {
        if (maxFrames < 1)
            return NotYet; // no room: nothing is taken from the stream
        pollfd waitFor{fd_, POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, PollSliceMs);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            return NotYet;
        if (ready < 0)
            return fail(errno);
        const auto room = std::min(bytes_.size() / 2, static_cast<std::size_t>(maxFrames));
        const std::size_t wanted = room * 2 - carried_;
        const ssize_t got = ::read(fd_, bytes_.data() + carried_, wanted);
        if (got < 0)
            return errno == EINTR || errno == EAGAIN ? NotYet : fail(errno);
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
    std::int64_t fail(int code)
    {
        error_ = InputMessage("Cannot read", name_, std::string(": ") + std::strerror(code));
        return Failed;
    }

    int fd_;
    bool ownsFd_;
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
    if (!RateUsable(rate, name, error)) {
        if (ownsFd)
            ::close(fd);
        return nullptr;
    }
    return std::make_unique<RawStreamSource>(fd, ownsFd, name, rate);
}

std::unique_ptr<FrameSource> OpenRawStreamSource(const std::string& path, std::uint32_t rate, std::string& error)
{
    if (path == "-")
        return OpenRawStreamSource(STDIN_FILENO, false, "standard input", rate, error);
    if (!RateUsable(rate, path, error))
        return nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = InputMessage("Cannot open", path, std::string(": ") + std::strerror(errno));
        return nullptr;
    }
    return OpenRawStreamSource(fd, true, path, rate, error);
}

} // namespace platform
