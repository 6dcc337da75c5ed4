// A build without libsndfile (the Windows build) reads no recordings, on a stream either: one
// known by its header is refused, so that it is not decoded as raw PCM.
#include "platform/audio/recording/stream_source.h"

namespace platform {

std::unique_ptr<FrameSource> OpenRecordingStream(std::unique_ptr<InputStream>, std::vector<unsigned char>,
                                                 const std::string& name, std::string& error)
{
    error = InputMessage("Cannot read", name,
                         ": its header says it is a recording (WAV, FLAC, ...), and the Windows build reads no "
                         "recordings; a stream must be raw 16-bit little-endian mono PCM at 11025 Hz");
    return nullptr;
}

} // namespace platform
