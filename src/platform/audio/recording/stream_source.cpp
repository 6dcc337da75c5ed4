#include "platform/audio/recording/stream_source.h"

#include "platform/audio/recording/raw_stream_source.h"

#include <array>
#include <cstring>
#include <string_view>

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
        || (tag.offset + tag.bytes.size() <= count
            && std::memcmp(bytes + tag.offset, tag.bytes.data(), tag.bytes.size()) == 0);
}

// Up to ContainerTagBytes from the start of `stream`, fewer only at its end or when it fails
// (then `failure` says why).
std::vector<unsigned char> FirstBytes(InputStream& stream, std::string& failure)
{
    constexpr std::chrono::milliseconds wait{100};
    std::vector<unsigned char> bytes(ContainerTagBytes);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::int64_t n = stream.read(bytes.data() + got, bytes.size() - got, wait);
        if (n == InputStream::NotYet)
            continue;
        if (n == InputStream::Failed)
            failure = stream.error();
        if (n <= 0)
            break;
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

std::unique_ptr<FrameSource> OpenStreamSource(std::unique_ptr<InputStream> stream, const std::string& name,
                                              std::uint32_t rate, std::string& error)
{
    error = RawRateError(rate, name);
    if (!error.empty())
        return nullptr;
    std::string failure;
    std::vector<unsigned char> first = FirstBytes(*stream, failure);
    if (!failure.empty()) {
        error = InputMessage("Cannot read", name, ": " + failure);
        return nullptr;
    }
    if (StartsAsRecording(first.data(), first.size()))
        return OpenRecordingStream(std::move(stream), std::move(first), name, error);
    return OpenRawStreamSource(std::move(stream), name, rate, error, std::move(first));
}

std::unique_ptr<FrameSource> OpenStreamSource(int fd, bool ownsFd, const std::string& name, std::uint32_t rate,
                                              std::string& error)
{
    return OpenStreamSource(DescriptorInputStream(fd, ownsFd), name, rate, error);
}

std::unique_ptr<FrameSource> OpenStreamSource(const std::string& path, std::uint32_t rate, std::string& error)
{
    if (path == "-")
        return OpenStreamSource(StandardInputStream(), "standard input", rate, error);
    std::string why;
    std::unique_ptr<InputStream> stream = OpenInputStream(path, why);
    if (!stream) {
        error = InputMessage("Cannot open", path, ": " + why);
        return nullptr;
    }
    return OpenStreamSource(std::move(stream), path, rate, error);
}

} // namespace platform
