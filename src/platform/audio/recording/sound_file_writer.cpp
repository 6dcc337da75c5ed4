#include "platform/audio/recording/sound_file_writer.h"

#include "platform/core/crt.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

namespace platform {

const char SoundFileExtensions[] = "wav, flac, ogg, aiff, aif, au, raw";
const char SoundFileOutputHelp[] = R"(  OUTPUT              the recording; its extension picks the format: wav, flac, aiff or aif,
                      au, raw (16-bit PCM, raw little-endian) or ogg (Vorbis)
)";

namespace {

struct FormatByExtension {
    std::string_view extension;
    int format;
};

// Ogg holds no PCM: its recordings are Vorbis; every other format is 16-bit PCM.
constexpr std::array<FormatByExtension, 7> Formats = {{
    {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
    {"aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
    {"au", SF_FORMAT_AU | SF_FORMAT_PCM_16},
    {"raw", SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE},
}};

std::string LowerExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}

const FormatByExtension* FormatFor(const std::string& path)
{
    const std::string extension = LowerExtension(path);
    const auto found = std::find_if(Formats.begin(), Formats.end(),
                                    [&](const FormatByExtension& f) { return f.extension == extension; });
    return found == Formats.end() ? nullptr : &*found;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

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
        error_ = "cannot write " + Quoted(path_) + ": " + sf_strerror(file_);
        return false;
    }

    bool finish() override
    {
        const int result = sf_close(file_);
        file_ = nullptr;
        if (result == 0)
            return true;
        error_ = "cannot complete " + Quoted(path_) + ": " + sf_error_number(result);
        return false;
    }

    const std::string& error() const override { return error_; }

private:
    std::string path_;
    SNDFILE* file_;
    std::string error_;
};

} // namespace

std::string SoundFileFormatError(const std::string& path)
{
    if (FormatFor(path))
        return {};
    const std::string extension = LowerExtension(path);
    const std::string what = extension.empty() ? "has no extension" : "has the unknown extension \"." + extension + "\"";
    return "the output " + Quoted(path) + " " + what + "; the format is chosen by one of: " + SoundFileExtensions;
}

std::unique_ptr<SoundFileWriter> CreateSoundFile(const std::string& path, std::int32_t rate, std::string& error)
{
    const FormatByExtension* format = FormatFor(path);
    if (!format) {
        error = SoundFileFormatError(path);
        return nullptr;
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format->format;
    if (!sf_format_check(&info)) {
        error = "cannot write " + Quoted(path) + ": this libsndfile cannot write ." + std::string(format->extension)
                + " at " + FormatInt(rate) + " Hz";
        return nullptr;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = "cannot write " + Quoted(path) + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    return std::make_unique<SndfileWriter>(path, file);
}

} // namespace platform
