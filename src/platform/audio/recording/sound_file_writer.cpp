#include "platform/audio/recording/sound_file_writer.h"

#include "platform/audio/recording/pcm_file_writer.h"
#include "platform/audio/recording/sndfile_writer.h"
#include "platform/audio/recording/sound_file_names.h"
#include "platform/core/crt.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

const char SoundFileExtensions[] = "wav, flac, ogg, aiff, aif, au, raw";
const char SoundFileOutputHelp[] =
    R"(  OUTPUT              the recording; its extension picks the format: wav, flac, aiff or aif,
                      au, raw (16-bit PCM, raw little-endian) or ogg (Vorbis). "-" writes
                      to standard output, raw unless --format says otherwise; a pipe takes
                      all but aiff (korvale-tone - 0A2D96 | korvale-decode -)
)";

namespace {

struct NamedFormat {
    std::string_view name;
    int format;
};

// Ogg holds no PCM: its recordings are Vorbis; every other format is 16-bit PCM.
constexpr std::array<NamedFormat, 7> Formats = {{
    {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
    {"aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
    {"au", SF_FORMAT_AU | SF_FORMAT_PCM_16},
    {"raw", SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE},
}};

const NamedFormat* FormatFor(const std::string& path, const std::string& format)
{
    const std::string name = OutputFormatName(path, format);
    const auto found =
        std::find_if(Formats.begin(), Formats.end(), [&](const NamedFormat& f) { return f.name == name; });
    return found == Formats.end() ? nullptr : &*found;
}

// The most audio, in bytes, that a WAV, AIFF or AU header's 32-bit sizes count, beside room for
// the rest of libsndfile's header; 0 for a format without that limit.
std::uint64_t DataLimit(int format)
{
    const int container = format & SF_FORMAT_TYPEMASK;
    const bool counted = container == SF_FORMAT_WAV || container == SF_FORMAT_AIFF || container == SF_FORMAT_AU;
    return counted ? 0xFFFFFFFFu - 4096 : 0;
}

std::uint64_t DataBytes(const SoundFileTarget& target, std::int64_t samples)
{
    return std::uint64_t{2} * target.channels * static_cast<std::uint64_t>(std::max<std::int64_t>(samples, 0));
}

bool IsPipe(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

class SndfileWriter final : public SoundFileWriter {
public:
    // `dataLimit`: the most bytes of audio the format's header counts, 0 for no limit.
    SndfileWriter(const SoundFileTarget& target, SNDFILE* file, std::uint64_t dataLimit)
        : target_(target), file_(file), dataLimit_(dataLimit)
    {
    }
    ~SndfileWriter() override
    {
        if (file_)
            sf_close(file_);
    }
    SndfileWriter(const SndfileWriter&) = delete;
    SndfileWriter& operator=(const SndfileWriter&) = delete;

    bool write(const std::int16_t* samples, std::int64_t count) override
    {
        if (dataLimit_ > 0 && DataBytes(target_, written_ + count) > dataLimit_) {
            error_ = "cannot write " + OutputName(target_.path) + ": more samples than the "
                + std::to_string(target_.samples) + " announced, past what its header counts";
            return false;
        }
        const std::uint32_t channels = target_.channels;
        if (channels > 1) {
            frames_.resize(static_cast<std::size_t>(count) * channels);
            for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
                std::fill_n(frames_.begin() + static_cast<std::ptrdiff_t>(i * channels), channels, samples[i]);
            samples = frames_.data();
        }
        if (sf_writef_short(file_, samples, count) == count) {
            written_ += count;
            return true;
        }
        error_ = "cannot write " + OutputName(target_.path) + ": " + sf_strerror(file_);
        return false;
    }

    bool finish() override
    {
        const int result = sf_close(file_);
        file_ = nullptr;
        if (result == 0)
            return true;
        error_ = "cannot complete " + OutputName(target_.path) + ": " + sf_error_number(result);
        return false;
    }

    const std::string& error() const override { return error_; }

private:
    SoundFileTarget target_;
    SNDFILE* file_;
    std::uint64_t dataLimit_;
    std::int64_t written_ = 0;
    std::vector<std::int16_t> frames_; // the samples of one write, each on every channel (of more than one)
    std::string error_;
};

// Standard output goes to libsndfile as a copy of the descriptor: a failed sf_open_fd closes
// the descriptor it was given, whatever it was told.
SNDFILE* OpenSndfile(const std::string& path, SF_INFO& info)
{
    if (!IsStandardOutput(path))
        return sf_open(path.c_str(), SFM_WRITE, &info);
    const int copy = ::dup(STDOUT_FILENO);
    return copy < 0 ? nullptr : sf_open_fd(copy, SFM_WRITE, &info, SF_TRUE);
}

} // namespace

std::string SoundFileFormatError(const std::string& path, const std::string& format)
{
    return FormatFor(path, format) ? std::string() : UnknownFormatError(path, format);
}

std::unique_ptr<SoundFileWriter> CreateSndfileWriter(const SoundFileTarget& target, const SndfileOpener& open,
                                                     std::string& error)
{
    const NamedFormat* format = FormatFor(target.path, target.format);
    if (!format) {
        error = SoundFileFormatError(target.path, target.format);
        return nullptr;
    }
    SF_INFO info{};
    info.samplerate = target.rate;
    info.channels = static_cast<int>(target.channels);
    info.format = format->format;
    const bool tooLong = DataLimit(info.format) > 0 && DataBytes(target, target.samples) > DataLimit(info.format);
    // Past what a WAV header counts, RF64 (EBU Tech 3306), which counts in 64 bits. (libsndfile's
    // RF64 that turns itself into a RIFF WAV when it ends short would make every WAV an
    // extensible one.)
    if (tooLong && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV)
        info.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
    else if (tooLong) {
        error = "cannot write " + OutputName(target.path) + ": " + std::to_string(target.samples)
            + " samples are more than the 4 GiB an " + std::string(format->name)
            + " header counts (wav, flac and raw hold more)";
        return nullptr;
    }
    if (!sf_format_check(&info)) {
        error = "cannot write " + OutputName(target.path) + ": this libsndfile cannot write "
            + std::string(format->name) + " at " + FormatInt(target.rate) + " Hz";
        return nullptr;
    }
    SNDFILE* file = open(info);
    if (!file) {
        error = "cannot write " + OutputName(target.path) + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    return std::make_unique<SndfileWriter>(target, file, DataLimit(info.format));
}

std::unique_ptr<SoundFileWriter> CreateSoundFile(const SoundFileTarget& target, std::string& error)
{
    const NamedFormat* format = FormatFor(target.path, target.format);
    if (!format) {
        error = SoundFileFormatError(target.path, target.format);
        return nullptr;
    }
    const int container = format->format & SF_FORMAT_TYPEMASK;
    // libsndfile writes a WAV file's header last, when it knows the length, so it cannot write
    // one to a pipe; the length is known beforehand here.
    if (IsStandardOutput(target.path) && container == SF_FORMAT_WAV)
        return PcmFileWriter::createOnStream(stdout, "standard output", PcmContainer::Wav, target.rate, target.channels,
                                             target.samples, error);
    // libsndfile would write part of a header and then give up.
    if (IsStandardOutput(target.path) && container == SF_FORMAT_AIFF && IsPipe(STDOUT_FILENO)) {
        error = "cannot write standard output: an AIFF header is written last, when the length is known, and a "
                "pipe cannot go back to it; a pipe takes wav, flac, ogg, au or raw";
        return nullptr;
    }
    return CreateSndfileWriter(
        target, [&](SF_INFO& info) { return OpenSndfile(target.path, info); }, error);
}

} // namespace platform
