// Recordings written without libsndfile, as the Windows build writes them: raw PCM or WAV, to
// a file or to standard output, named by --format or chosen by the file name's extension.
#include "platform/audio/recording/pcm_file_writer.h"
#include "platform/audio/recording/sound_file_names.h"
#include "platform/audio/recording/sound_file_writer.h"

#include <cstdio>

namespace platform {

const char SoundFileExtensions[] = "wav, raw";
const char SoundFileOutputHelp[] =
    R"(  OUTPUT              the recording; its extension picks the format: wav (16-bit PCM) or raw
                      (16-bit PCM, raw little-endian). This build writes no other formats.
                      "-" writes to standard output, raw unless --format says otherwise
                      (korvale-tone - 0A2D96 | korvale-decode -)
)";

std::string SoundFileFormatError(const std::string& path, const std::string& format)
{
    const std::string name = OutputFormatName(path, format);
    if (name == "wav" || name == "raw")
        return {};
    return UnknownFormatError(path, format)
        + " (the Windows build writes no other formats: FLAC, Ogg, AIFF and AU need libsndfile)";
}

std::unique_ptr<SoundFileWriter> CreateSoundFile(const SoundFileTarget& target, std::string& error)
{
    error = SoundFileFormatError(target.path, target.format);
    if (!error.empty())
        return nullptr;
    const PcmContainer container =
        OutputFormatName(target.path, target.format) == "wav" ? PcmContainer::Wav : PcmContainer::Raw;
    if (IsStandardOutput(target.path))
        return PcmFileWriter::createOnStream(stdout, OutputName(target.path), container, target.rate, target.channels,
                                             target.samples, error);
    return PcmFileWriter::create(target.path, container, target.rate, target.channels, target.samples, error);
}

} // namespace platform
