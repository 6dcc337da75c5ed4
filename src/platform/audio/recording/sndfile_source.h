// Any recording libsndfile reads, from a file or arriving on a stream.
#pragma once

#include "platform/audio/recording/frame_source.h"
#include "platform/audio/recording/rewindable_stream.h"

#include <memory>

namespace platform {

// nullptr with `error` set when the file cannot be opened, holds no audio or has an
// unusable rate or channel count.
std::unique_ptr<FrameSource> OpenSndfileSource(const std::string& path, std::string& error);

// The same for a recording arriving on `stream`, which `name` names in messages; its header is
// read here. libsndfile's own pipe reading is not used: it cannot read FLAC.
std::unique_ptr<FrameSource> OpenSndfileStream(std::unique_ptr<RewindableStream> stream, const std::string& name,
                                               std::string& error);

} // namespace platform
