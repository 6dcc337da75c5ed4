// Recordings written without libsndfile, as the Windows build writes them: raw PCM or WAV,
// chosen by the file name's extension.
#include "platform/audio/recording/pcm_file_writer.h"
#include "platform/audio/recording/sound_file_writer.h"

#include <algorithm>
#include <filesystem>

namespace platform {

const char SoundFileExtensions[] = "wav, raw";
const char SoundFileOutputHelp[] = R"(  OUTPUT              the recording; its extension picks the format: wav (16-bit PCM) or raw
                      (16-bit PCM, raw little-endian). This build writes no other formats
)";

namespace {

std::string LowerExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}

} // namespace

std::string SoundFileFormatError(const std::string& path)
{
    const std::string extension = LowerExtension(path);
    if (extension == "wav" || extension == "raw")
        return {};
    const std::string what = extension.empty() ? "has no extension" : "has the unknown extension \"." + extension + "\"";
    return "the output \"" + path + "\" " + what + "; the format is chosen by one of: " + SoundFileExtensions
           + " (the Windows build writes no other formats: FLAC, Ogg, AIFF and AU need libsndfile)";
}

std::unique_ptr<SoundFileWriter> CreateSoundFile(const std::string& path, std::int32_t rate, std::string& error)
{
    error = SoundFileFormatError(path);
    if (!error.empty())
        return nullptr;
    const PcmContainer container = LowerExtension(path) == "wav" ? PcmContainer::Wav : PcmContainer::Raw;
    return PcmFileWriter::create(path, container, rate, error);
}

} // namespace platform
