#include "platform/audio/recording/frame_source.h"

namespace platform {

std::string InputMessage(const char* what, const std::string& name, const std::string& detail)
{
    return std::string(what) + " \"" + name + "\"" + detail;
}

} // namespace platform
