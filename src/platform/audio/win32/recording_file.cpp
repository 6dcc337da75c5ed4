// A recording file as a capture device on Windows, which has no libsndfile: the file read as raw
// PCM (signed 16-bit little-endian mono) at the capture rate; a file whose header says it is a
// recording of a format this build does not read is refused, naming it.
#include "platform/audio/recording/recording_source.h"

namespace platform {

namespace {

constexpr std::uint32_t RawPcmRate = 11025; // the capture rate: raw PCM says nothing of its own

} // namespace

std::unique_ptr<RecordingSource> OpenRecordingFile(const std::string& path, const RecordingOptions& options,
                                                   std::string& error)
{
    return OpenStream(path, RawPcmRate, options, error);
}

} // namespace platform
