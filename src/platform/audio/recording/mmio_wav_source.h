// WAV recordings read through winmm's RIFF services (mmioOpen, mmioDescend, mmioRead): the
// Windows build's reader in the place of libsndfile, giving the same frames libsndfile gives.
// It reads PCM of 8 (unsigned), 16, 24 and 32 bits and float of 32 or 64 bits, plain or as
// WAVE_FORMAT_EXTENSIBLE, any number of channels; anything else (a compressed encoding, a
// header that is broken or cut short, a file that is not RIFF WAVE) is refused naming the
// input and the reason.
//
// A file is opened by its path (UTF-8, opened as UTF-16). A stream cannot seek, so mmio reads
// it through an I/O procedure of ours over a RewindableStream: mmioDescend reads a chunk's
// header and its form type and steps back over the latter, which the stream's kept bytes
// allow; chunks before the audio are passed over by reading them. The chunks must come in the
// order a writer on a stream gives them, the format before the audio.
#pragma once

#include "platform/audio/recording/frame_source.h"
#include "platform/audio/recording/rewindable_stream.h"

#include <memory>
#include <string>

namespace platform {

// nullptr with `error` set when the file cannot be opened, is not a WAV recording this reader
// reads, holds no audio or has an unusable rate.
std::unique_ptr<FrameSource> OpenMmioWavFile(const std::string& path, std::string& error);

// The same for a recording arriving on `stream`, which `name` names in messages; its header is
// read here.
std::unique_ptr<FrameSource> OpenMmioWavStream(std::unique_ptr<RewindableStream> stream, const std::string& name,
                                               std::string& error);

} // namespace platform
