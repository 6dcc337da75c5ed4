// Raw signed 16-bit little-endian mono PCM from a file descriptor: standard input, a pipe, a
// file.
#pragma once

#include "platform/audio/recording/frame_source.h"

#include <memory>

namespace platform {

// Reads `fd` (closed at the end when `ownsFd`); `name` names the input in messages. nullptr
// with `error` set when the rate is outside what can be decoded.
std::unique_ptr<FrameSource> OpenRawStreamSource(int fd, bool ownsFd, const std::string& name, std::uint32_t rate,
                                                 std::string& error);

// "-" is standard input; anything else a path opened for reading.
std::unique_ptr<FrameSource> OpenRawStreamSource(const std::string& path, std::uint32_t rate, std::string& error);

} // namespace platform
