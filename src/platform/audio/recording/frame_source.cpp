#include "platform/audio/recording/frame_source.h"

#include <string>

namespace platform {

std::string InputMessage(const char* what, const std::string& name, const std::string& detail)
{
    return std::string(what) + " \"" + name + "\"" + detail;
}

std::string UnusableRecordingError(const std::string& name, std::int64_t frames, std::int64_t channels,
                                   std::int64_t rate)
{
    if (frames <= 0)
        return InputMessage("Recording", name, " holds no audio");
    if (channels < 1)
        return InputMessage("Recording", name, " has no channels");
    if (rate < MinSourceRate || rate > MaxSourceRate)
        return InputMessage("Recording", name,
                            " has an unusable sample rate of " + std::to_string(rate)
                                + " Hz (4000 to 768000 Hz can be decoded)");
    return {};
}

} // namespace platform
