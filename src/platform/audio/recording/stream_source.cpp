#include "platform/audio/recording/stream_source.h"

#include "platform/audio/recording/raw_stream_source.h"
#include "platform/audio/recording/sndfile_source.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

struct ContainerTag {
    std::size_t offset;
    std::string_view bytes;
};

// A container by the bytes it begins with and, where those are shared (RIFF, FORM), the form
// type after the length; an empty form type is not looked at.
struct Container {
    std::string_view start;
    ContainerTag formType;
};

constexpr std::array<Container, 12> Containers = {{
    {"RIFF", {8, "WAVE"}},
    {"RIFX", {8, "WAVE"}},
    {"RF64", {8, "WAVE"}},
    {"BW64", {8, "WAVE"}},
    {std::string_view("riff\x2E\x91\xCF\x11", 8), {8, std::string_view("\xA5\xD6\x28\xDB\x04\xC1\x00\x00", 8)}},
    {"FORM", {8, "AIFF"}},
    {"FORM", {8, "AIFC"}},
    {".snd", {}},
    {"dns.", {}},
    {"caff", {}},
    {"fLaC", {}},
    {"OggS", {}},
}};

bool HasTag(const unsigned char* bytes, std::size_t count, const ContainerTag& tag)
{
    return tag.bytes.empty()
        || (tag.offset + tag.bytes.size() <= count && std::memcmp(bytes + tag.offset, tag.bytes.data(), tag.bytes.size()) == 0);
}

// Up to ContainerTagBytes from the start of `fd`, fewer only at its end or on an error (then
// `failure` is its errno).
std::vector<unsigned char> FirstBytes(int fd, int& failure)
{
    std::vector<unsigned char> bytes(ContainerTagBytes);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failure = n < 0 ? errno : 0;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

} // namespace

bool StartsAsRecording(const unsigned char* bytes, std::size_t count)
{
    for (const Container& container : Containers)
        if (HasTag(bytes, count, {0, container.start}) && HasTag(bytes, count, container.formType))
            return true;
    return false;
}

std::unique_ptr<FrameSource> OpenStreamSource(int fd, bool ownsFd, const std::string& name, std::uint32_t rate,
                                              std::string& error)
{
    error = RawRateError(rate, name);
    if (!error.empty()) {
        if (ownsFd)
            ::close(fd);
        return nullptr;
    }
    int failure = 0;
    std::vector<unsigned char> first = FirstBytes(fd, failure);
    if (failure != 0) {
        error = InputMessage("Cannot read", name, std::string(": ") + std::strerror(failure));
        if (ownsFd)
            ::close(fd);
        return nullptr;
    }
    if (StartsAsRecording(first.data(), first.size()))
        return OpenSndfileStream(std::make_unique<RewindableStream>(fd, ownsFd, std::move(first)), name, error);
    return OpenRawStreamSource(fd, ownsFd, name, rate, error, std::move(first));
}

std::unique_ptr<FrameSource> OpenStreamSource(const std::string& path, std::uint32_t rate, std::string& error)
{
    if (path == "-")
        return OpenStreamSource(STDIN_FILENO, false, "standard input", rate, error);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = InputMessage("Cannot open", path, std::string(": ") + std::strerror(errno));
        return nullptr;
    }
    return OpenStreamSource(fd, true, path, rate, error);
}

} // namespace platform
