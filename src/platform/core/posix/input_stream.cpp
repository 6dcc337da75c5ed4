// Input streams on Linux: poll() for the wait, read() for the bytes.
#include "platform/core/input_stream.h"

#include "platform/core/system_error.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

class DescriptorStream final : public InputStream {
public:
    DescriptorStream(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}
    ~DescriptorStream() override
    {
        if (owned_)
            ::close(descriptor_);
    }
    DescriptorStream(const DescriptorStream&) = delete;
    DescriptorStream& operator=(const DescriptorStream&) = delete;

    std::int64_t read(unsigned char* buffer, std::size_t size, std::chrono::milliseconds wait) override
    {
        pollfd waitFor{descriptor_, POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, static_cast<int>(wait.count()));
        if (ready == 0 || (ready < 0 && errno == EINTR))
            return NotYet;
        if (ready < 0)
            return fail(errno);
        const ssize_t got = ::read(descriptor_, buffer, size);
        if (got < 0)
            return errno == EINTR || errno == EAGAIN ? NotYet : fail(errno);
        return got;
    }

    const std::string& error() const override { return error_; }

private:
    std::int64_t fail(int code)
    {
        error_ = SystemErrorText(code);
        return Failed;
    }

    int descriptor_;
    bool owned_;
    std::string error_;
};

} // namespace

std::unique_ptr<InputStream> DescriptorInputStream(int descriptor, bool owned)
{
    return std::make_unique<DescriptorStream>(descriptor, owned);
}

std::unique_ptr<InputStream> StandardInputStream() { return DescriptorInputStream(STDIN_FILENO, false); }

std::unique_ptr<InputStream> OpenInputStream(const std::string& path, std::string& error)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = SystemErrorText(errno);
        return nullptr;
    }
    return DescriptorInputStream(descriptor, true);
}

} // namespace platform
