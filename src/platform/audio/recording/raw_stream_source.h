// Raw signed 16-bit little-endian mono PCM from a stream: standard input, a pipe, a file.
#pragma once

#include "platform/audio/recording/frame_source.h"
#include "platform/core/input_stream.h"

#include <memory>
#include <vector>

namespace platform {

// Empty when raw PCM at `rate` can be decoded; otherwise why not, naming the stream.
std::string RawRateError(std::uint32_t rate, const std::string& name);

// Reads `stream`, after the bytes already `taken` from it; `name` names the input in messages.
// nullptr with `error` set when the rate is outside what can be decoded.
std::unique_ptr<FrameSource> OpenRawStreamSource(std::unique_ptr<InputStream> stream, const std::string& name,
                                                 std::uint32_t rate, std::string& error,
                                                 std::vector<unsigned char> taken = {});

// The same for a descriptor (closed at the end when `ownsFd`; also when refused).
std::unique_ptr<FrameSource> OpenRawStreamSource(int fd, bool ownsFd, const std::string& name, std::uint32_t rate,
                                                 std::string& error);

} // namespace platform
