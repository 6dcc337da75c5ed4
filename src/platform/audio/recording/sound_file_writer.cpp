#include "platform/audio/recording/sound_file_writer.h"

#include "platform/core/crt.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

const char SoundFileExtensions[] = "wav, flac, ogg, aiff, aif, au, raw";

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

constexpr std::string_view RawFormat = "raw";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

std::string LowerExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    return Lower(extension);
}

bool ToStandardOutput(const std::string& path) { return path == StandardOutputName; }

// What the target is written as: its named format, else the path's extension, else raw on
// standard output.
std::string FormatName(const std::string& path, const std::string& format)
{
    if (!format.empty())
        return Lower(format);
    return ToStandardOutput(path) ? std::string(RawFormat) : LowerExtension(path);
}

const NamedFormat* FormatFor(const std::string& path, const std::string& format)
{
    const std::string name = FormatName(path, format);
    const auto found = std::find_if(Formats.begin(), Formats.end(), [&](const NamedFormat& f) { return f.name == name; });
    return found == Formats.end() ? nullptr : &*found;
}

// The output as messages name it.
std::string OutputName(const std::string& path) { return ToStandardOutput(path) ? "standard output" : "\"" + path + "\""; }

bool IsPipe(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

class SndfileWriter final : public SoundFileWriter {
public:
    SndfileWriter(std::string path, SNDFILE* file) : path_(std::move(path)), file_(file) {}
    ~SndfileWriter() override
    {
        if (file_)
            sf_close(file_);
    }
    SndfileWriter(const SndfileWriter&) = delete;
    SndfileWriter& operator=(const SndfileWriter&) = delete;

    bool write(const std::int16_t* samples, std::int64_t count) override
    {
        if (sf_write_short(file_, samples, count) == count)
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
    std::string error_;
};

void PutLittleEndian(std::vector<unsigned char>& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutTag(std::vector<unsigned char>& bytes, std::string_view tag) { bytes.insert(bytes.end(), tag.begin(), tag.end()); }

// A canonical 44-byte PCM WAV header for `samples` mono 16-bit samples. Past what 32 bits can
// count, both lengths say 0xFFFFFFFF: "up to the end of the stream", as streaming writers mark it.
std::vector<unsigned char> WavHeader(std::int32_t rate, std::int64_t samples)
{
    constexpr std::uint32_t HeaderAfterRiffSize = 36;
    constexpr std::uint32_t Unknown = 0xFFFFFFFFu;
    const std::int64_t dataBytes = 2 * samples;
    const bool fits = dataBytes <= static_cast<std::int64_t>(Unknown - HeaderAfterRiffSize);
    const std::uint32_t dataSize = fits ? static_cast<std::uint32_t>(dataBytes) : Unknown;
    std::vector<unsigned char> bytes;
    PutTag(bytes, "RIFF");
    PutLittleEndian(bytes, fits ? dataSize + HeaderAfterRiffSize : Unknown, 4);
    PutTag(bytes, "WAVEfmt ");
    PutLittleEndian(bytes, 16, 4); // the fmt chunk's size
    PutLittleEndian(bytes, 1, 2);  // PCM
    PutLittleEndian(bytes, 1, 2);  // mono
    PutLittleEndian(bytes, static_cast<std::uint32_t>(rate), 4);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(rate) * 2, 4); // bytes per second
    PutLittleEndian(bytes, 2, 2);  // bytes per frame
    PutLittleEndian(bytes, 16, 2); // bits per sample
    PutTag(bytes, "data");
    PutLittleEndian(bytes, dataSize, 4);
    return bytes;
}

// libsndfile writes a WAV file's header last, when it knows the length, so it cannot write
// one to a pipe. This writer knows the length beforehand and writes the header first.
class StandardOutputWavWriter final : public SoundFileWriter {
public:
    explicit StandardOutputWavWriter(std::int64_t samples) : announced_(samples) {}

    bool start(std::int32_t rate)
    {
        const std::vector<unsigned char> header = WavHeader(rate, announced_);
        return writeAll(header.data(), header.size());
    }

    bool write(const std::int16_t* samples, std::int64_t count) override
    {
        bytes_.clear();
        for (std::int64_t i = 0; i < count; ++i)
            PutLittleEndian(bytes_, static_cast<std::uint16_t>(samples[i]), 2);
        written_ += count;
        return writeAll(bytes_.data(), bytes_.size());
    }

    bool finish() override
    {
        if (written_ == announced_)
            return true;
        error_ = "cannot complete standard output: " + std::to_string(written_) + " samples written, "
                 + std::to_string(announced_) + " announced in the WAV header";
        return false;
    }

    const std::string& error() const override { return error_; }

private:
    bool writeAll(const unsigned char* bytes, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(STDOUT_FILENO, bytes, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error_ = std::string("cannot write standard output: ") + std::strerror(n < 0 ? errno : EIO);
                return false;
            }
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    std::int64_t announced_;
    std::int64_t written_ = 0;
    std::vector<unsigned char> bytes_;
    std::string error_;
};

// Standard output goes to libsndfile as a copy of the descriptor: a failed sf_open_fd closes
// the descriptor it was given, whatever it was told.
SNDFILE* OpenSndfile(const std::string& path, SF_INFO& info)
{
    if (!ToStandardOutput(path))
        return sf_open(path.c_str(), SFM_WRITE, &info);
    const int copy = ::dup(STDOUT_FILENO);
    return copy < 0 ? nullptr : sf_open_fd(copy, SFM_WRITE, &info, SF_TRUE);
}

} // namespace

std::string SoundFileFormatError(const std::string& path, const std::string& format)
{
    if (FormatFor(path, format))
        return {};
    if (!format.empty())
        return "the format \"" + format + "\" is not one of: " + SoundFileExtensions;
    const std::string extension = LowerExtension(path);
    const std::string what = extension.empty() ? "has no extension" : "has the unknown extension \"." + extension + "\"";
    return "the output \"" + path + "\" " + what + "; the extension or --format names the format, one of: "
           + SoundFileExtensions;
}

std::unique_ptr<SoundFileWriter> CreateSoundFile(const SoundFileTarget& target, std::string& error)
{
    const NamedFormat* format = FormatFor(target.path, target.format);
    if (!format) {
        error = SoundFileFormatError(target.path, target.format);
        return nullptr;
    }
    const int container = format->format & SF_FORMAT_TYPEMASK;
    if (ToStandardOutput(target.path) && container == SF_FORMAT_WAV) {
        auto writer = std::make_unique<StandardOutputWavWriter>(target.samples);
        if (writer->start(target.rate))
            return writer;
        error = writer->error();
        return nullptr;
    }
    // libsndfile would write part of a header and then give up.
    if (ToStandardOutput(target.path) && container == SF_FORMAT_AIFF && IsPipe(STDOUT_FILENO)) {
        error = "cannot write standard output: an AIFF header is written last, when the length is known, and a "
                "pipe cannot go back to it; a pipe takes wav, flac, ogg, au or raw";
        return nullptr;
    }
    SF_INFO info{};
    info.samplerate = target.rate;
    info.channels = 1;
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
    return std::make_unique<SndfileWriter>(target.path, file);
}

} // namespace platform
