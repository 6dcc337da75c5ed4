// A build without libsndfile (the Windows build) reads no recordings, nor the times they hold.
#include "platform/audio/recording/recording_dating.h"

#include "platform/audio/recording/frame_source.h"

namespace platform {

std::optional<RecordingDating> ReadRecordingDating(const std::string& path, std::string& error)
{
    error = InputMessage("Cannot read", path,
                         " as a recording: the Windows build reads no recordings, nor the time they were made");
    return std::nullopt;
}

} // namespace platform
