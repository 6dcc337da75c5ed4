#include "platform/audio/recording/sound_file_writer.h"

#include "platform/audio/recording/pcm_file_writer.h"
#include "platform/audio/recording/sound_file_names.h"
#include "platform/core/crt.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

const char SoundFileExtensions[] = "wav, flac, ogg, aiff, aif, au, raw";
const char SoundFileOutputHelp[] = R"(  OUTPUT              the recording; its extension picks the format: wav, flac, aiff or aif,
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
    const auto found = std::find_if(Formats.begin(), Formats.end(), [&](const NamedFormat& f) { return f.name == name; });
    return found == Formats.end() ? nullptr : &*found;
}

bool IsPipe(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

class SndfileWriter final : public SoundFileWriter {
public:
    SndfileWriter(std::string path, SNDFILE* file, std::uint32_t channels)
        : path_(std::move(path)), file_(file), channels_(channels)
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
        frames_.resize(static_cast<std::size_t>(count) * channels_);
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
            std::fill_n(frames_.begin() + static_cast<std::ptrdiff_t>(i * channels_), channels_, samples[i]);
        if (sf_writef_short(file_, frames_.data(), count) == count)
            return true;
        error_ = "cannot write " + OutputName(path_) + ": " + sf_strerror(file_);
        return false;
    }

    bool finish() override
    {
        const int result = sf_close(file_);
        file_ = nullptr;
        if (result == 0)
            return true;
        error_ = "cannot complete " + OutputName(path_) + ": " + sf_error_number(result);
        return false;
    }

    const std::string& error() const override { return error_; }

private:
    std::string path_;
    SNDFILE* file_;
    std::uint32_t channels_;
    std::vector<std::int16_t> frames_; // the samples of one write, each on every channel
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
    SF_INFO info{};
    info.samplerate = target.rate;
    info.channels = static_cast<int>(target.channels);
    info.format = format->format;
    if (!sf_format_check(&info)) {
        error = "cannot write " + OutputName(target.path) + ": this libsndfile cannot write " + std::string(format->name)
                + " at " + FormatInt(target.rate) + " Hz";
        return nullptr;
    }
    SNDFILE* file = OpenSndfile(target.path, info);
    if (!file) {
        error = "cannot write " + OutputName(target.path) + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    return std::make_unique<SndfileWriter>(target.path, file, target.channels);
}

} // namespace platform
