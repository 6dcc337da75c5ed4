// Any recording libsndfile reads.
#pragma once

#include "platform/audio/recording/frame_source.h"

#include <memory>

namespace platform {

// nullptr with `error` set when the file cannot be opened, holds no audio or has an
// unusable rate or channel count.
std::unique_ptr<FrameSource> OpenSndfileSource(const std::string& path, std::string& error);

} // namespace platform
