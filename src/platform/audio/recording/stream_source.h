// A stream on standard input, a pipe or a file, told apart by its first bytes: a recording in
// a container libsndfile reads, decoded as such (by libsndfile on Linux; the Windows build
// reads WAV there and refuses the rest), or else raw signed 16-bit little-endian mono PCM. The first bytes are read
// before anything else (the open waits for them), and are part of what is decoded either way.
#pragma once

#include "platform/audio/recording/frame_source.h"
#include "platform/core/input_stream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// How many first bytes tell a recording's container.
inline constexpr std::size_t ContainerTagBytes = 16;

// Whether `bytes` (the first `count` of a stream) begin as a WAV (RIFF, RIFX, RF64, BW64),
// Wave64, AIFF, AU, CAF, FLAC or Ogg file does.
bool StartsAsRecording(const unsigned char* bytes, std::size_t count);

// Reads `stream`; `name` names it in messages; raw PCM is taken to run at `rate`. nullptr with
// `error` set when the rate is outside what can be decoded, or a recording's header cannot be
// read (or is one this build does not read).
std::unique_ptr<FrameSource> OpenStreamSource(std::unique_ptr<InputStream> stream, const std::string& name,
                                              std::uint32_t rate, std::string& error);

// The same for a descriptor, closed at the end when `ownsFd`.
std::unique_ptr<FrameSource> OpenStreamSource(int fd, bool ownsFd, const std::string& name, std::uint32_t rate,
                                              std::string& error);

// "-" is standard input; anything else a path opened for reading.
std::unique_ptr<FrameSource> OpenStreamSource(const std::string& path, std::uint32_t rate, std::string& error);

// The recording on `stream`, whose `first` bytes StartsAsRecording has seen: decoded through
// libsndfile on Linux, through winmm's mmio functions on Windows (WAV only).
std::unique_ptr<FrameSource> OpenRecordingStream(std::unique_ptr<InputStream> stream, std::vector<unsigned char> first,
                                                 const std::string& name, std::string& error);

} // namespace platform
