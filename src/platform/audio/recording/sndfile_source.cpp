#include "platform/audio/recording/sndfile_source.h"

#include "platform/audio/audio_duration.h"
#include "platform/audio/recording/recording_dating.h"
#include "platform/audio/recording/recording_source.h"
#include "platform/audio/recording/stream_source.h"

#include <sndfile.h>

#include <algorithm>
#include <string_view>

namespace platform {

namespace {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

class SndfileSource final : public FrameSource {
public:
    // `stream`: what the file is read from, when it is not a path.
    SndfileSource(std::string name, std::unique_ptr<RewindableStream> stream, SndfileHandle file, const SF_INFO& info)
        : name_(std::move(name)), stream_(std::move(stream)), file_(std::move(file)), info_(info)
    {
    }
    const std::string& name() const override { return name_; }
    std::uint32_t channels() const override { return static_cast<std::uint32_t>(info_.channels); }
    std::uint32_t rate() const override { return static_cast<std::uint32_t>(info_.samplerate); }
    const std::string& error() const override { return error_; }

    std::int64_t read(float* frames, std::int64_t maxFrames) override
    {
        return delivered(sf_readf_float(file_.get(), frames, maxFrames));
    }

    bool waitsForInput() const override { return stream_ != nullptr; }
    bool holdsShorts() const override { return (info_.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16; }

    std::int64_t readShorts(std::int16_t* frames, std::int64_t maxFrames) override
    {
        return holdsShorts() ? delivered(sf_readf_short(file_.get(), frames, maxFrames)) : Failed;
    }

    void interrupt() override
    {
        if (stream_)
            stream_->interrupt();
    }

private:
    // A read's result: the frames it got, or the end, or why it failed.
    std::int64_t delivered(sf_count_t got)
    {
        if (got > 0)
            return got;
        // libsndfile takes a stream that failed for one that ended.
        const std::string why = stream_ && !stream_->failure().empty() ? stream_->failure()
            : sf_error(file_.get()) != SF_ERR_NO_ERROR                 ? sf_strerror(file_.get())
                                                                       : "";
        if (why.empty())
            return 0;
        error_ = InputMessage("Cannot read recording", name_, ": " + why);
        return Failed;
    }

    std::string name_;
    std::unique_ptr<RewindableStream> stream_; // outlives file_, which reads it
    SndfileHandle file_;
    SF_INFO info_;
    std::string error_;
};

// Why an opened recording cannot be decoded; empty when it can.
std::string UnusableBecause(const std::string& name, const SF_INFO& info)
{
    return UnusableRecordingError(name, info.frames, info.channels, info.samplerate);
}

// Whether libsndfile's reading of `format` ends where a stream's data does: samples read as
// they are stored, or decoded by a library that reads the stream itself (FLAC, Vorbis, Opus).
// The block codecs (ADPCM, GSM 6.10, G.72x ...) make a block of audio for every block their
// header's length holds, whether the stream carried it or not; from a file, libsndfile cuts that
// length to the file's, but a stream's length is not known.
bool EndsWithTheStream(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
        return true;
    default:
        return false;
    }
}

// Why a recording on a stream cannot be decoded; empty when it can.
std::string UnusableOnAStreamBecause(const std::string& name, const SF_INFO& info)
{
    if (EndsWithTheStream(info.format))
        return UnusableBecause(name, info);
    SF_FORMAT_INFO format{};
    format.format = info.format & SF_FORMAT_SUBMASK;
    const std::string encoding = sf_command(nullptr, SFC_GET_FORMAT_INFO, &format, sizeof format) == 0 && format.name
        ? format.name
        : "compressed";
    return InputMessage("Cannot read recording", name,
                        ": its audio is " + encoding
                            + ", whose length libsndfile takes from the header alone, which a stream cannot "
                              "bound (decode it from a file)");
}

RewindableStream& StreamOf(void* user) { return *static_cast<RewindableStream*>(user); }

// Whether the bytes just read are the header of the chunk that holds the audio, which
// libsndfile seeks past to look for chunks after it: "data" and its size in RIFF, RIFX, RF64
// and BW64 (8 bytes), in Wave64 a GUID that begins with "data" and a 64-bit size (24), in CAF
// "data", a 64-bit size and an edit count (16), in AIFF "SSND", its size, offset and block
// size (16).
bool JustReadTheAudiosChunkHeader(const RewindableStream& stream)
{
    constexpr struct {
        std::string_view container; // the first bytes of the stream
        std::string_view id;
        std::size_t headerBytes;
    } AudioChunks[] = {{"RIFF", "data", 8},  {"RIFX", "data", 8},  {"RF64", "data", 8}, {"BW64", "data", 8},
                       {"riff", "data", 24}, {"caff", "data", 16}, {"FORM", "SSND", 16}};
    const std::int64_t position = stream.tell();
    for (const auto& chunk : AudioChunks) {
        const std::string_view header = stream.kept(position - static_cast<std::int64_t>(chunk.headerBytes), 4);
        if (stream.kept(0, 4) == chunk.container && position >= static_cast<std::int64_t>(chunk.headerBytes)
            && header == chunk.id)
            return true;
    }
    return false;
}

std::int64_t SeekStream(RewindableStream& stream, std::int64_t offset, int whence)
{
    return JustReadTheAudiosChunkHeader(stream) ? stream.passOverTheAudio(offset, whence) : stream.seek(offset, whence);
}

// A stream's length is not known: it is the largest there is, as libsndfile has it for a pipe,
// and a stream read to its end stands there. libsndfile asks for the length once, before the
// header, and stops looking for chunks when it reaches it: without the second half, a header
// whose chunks run on past the end of a stream kept it reading nothing for ever.
SF_VIRTUAL_IO StreamIo{
    [](void*) -> sf_count_t { return SF_COUNT_MAX; },
    [](sf_count_t offset, int whence, void* user) -> sf_count_t { return SeekStream(StreamOf(user), offset, whence); },
    [](void* into, sf_count_t count, void* user) -> sf_count_t { return StreamOf(user).read(into, count); },
    nullptr,
    [](void* user) -> sf_count_t { return StreamOf(user).atEnd() ? SF_COUNT_MAX : StreamOf(user).tell(); },
};

// A fixed-size text field of a chunk, up to its first NUL.
template <std::size_t Size> std::string FieldText(const char (&field)[Size])
{
    return std::string(field, std::find(field, field + Size, '\0'));
}

// The recording at `path`, which must hold audio at a usable rate; nullptr with `error` set.
SndfileHandle OpenUsableFile(const std::string& path, SF_INFO& info, std::string& error)
{
    SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        error = InputMessage("Cannot open recording", path, std::string(": ") + sf_strerror(nullptr));
        return nullptr;
    }
    error = UnusableBecause(path, info);
    return error.empty() ? std::move(file) : nullptr;
}

} // namespace

std::optional<RecordingDating> ReadRecordingDating(const std::string& path, std::string& error)
{
    SF_INFO info{};
    const SndfileHandle file = OpenUsableFile(path, info, error);
    if (!file)
        return std::nullopt;
    RecordingDating dating;
    dating.duration =
        AudioDuration(static_cast<std::uint64_t>(info.frames), static_cast<std::uint32_t>(info.samplerate));
    SF_BROADCAST_INFO broadcast{};
    if (sf_command(file.get(), SFC_GET_BROADCAST_INFO, &broadcast, sizeof broadcast) == SF_TRUE)
        dating.origination =
            BroadcastOrigination{FieldText(broadcast.origination_date), FieldText(broadcast.origination_time)};
    return dating;
}

std::unique_ptr<FrameSource> OpenSndfileSource(const std::string& path, std::string& error)
{
    SF_INFO info{};
    SndfileHandle file = OpenUsableFile(path, info, error);
    return file ? std::make_unique<SndfileSource>(path, nullptr, std::move(file), info) : nullptr;
}

std::unique_ptr<FrameSource> OpenSndfileStream(std::unique_ptr<RewindableStream> stream, const std::string& name,
                                               std::string& error)
{
    SF_INFO info{};
    SndfileHandle file(sf_open_virtual(&StreamIo, SFM_READ, &info, stream.get()));
    if (!file) {
        const std::string why = !stream->failure().empty() ? stream->failure() : sf_strerror(nullptr);
        error = InputMessage("Cannot open recording", name, ": " + why);
        return nullptr;
    }
    stream->stopKeeping();
    error = UnusableOnAStreamBecause(name, info);
    return error.empty() ? std::make_unique<SndfileSource>(name, std::move(stream), std::move(file), info) : nullptr;
}

std::unique_ptr<FrameSource> OpenRecordingStream(std::unique_ptr<InputStream> stream, std::vector<unsigned char> first,
                                                 const std::string& name, std::string& error)
{
    return OpenSndfileStream(std::make_unique<RewindableStream>(std::move(stream), std::move(first)), name, error);
}

std::unique_ptr<RecordingSource> OpenRecordingFile(const std::string& path, const RecordingOptions& options,
                                                   std::string& error)
{
    return OpenCheckedSource(
        path, [path](std::string& e) { return OpenSndfileSource(path, e); }, options, error);
}

} // namespace platform
