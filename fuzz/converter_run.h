// Drives a FrameSource through a BlockConverter to its end, as a recording device does, and
// checks what comes out: blocks of 256 samples with only the last one shorter, the right
// number of samples for the input's length and rate, a failure that names the input, and, when
// nothing is resampled, every sample the mean of its frame's channels.
#pragma once

#include "platform/audio/recording/block_converter.h"

#include <cstdint>
#include <memory>

struct ConverterRun {
    platform::BlockConverter::Status status = platform::BlockConverter::Status::Failed;
    std::uint64_t framesIn = 0;
    std::uint64_t samplesOut = 0;
};

// Stops early, with status Block, once `maxFrames` frames have been read: a short input may
// stand for hours of audio, and the fuzzer is better served by the next input. The bound is on
// the frames read, not the samples that come out, so that the work per input is bounded at
// every rate (at 768000 Hz one sample out takes 70 frames in).
ConverterRun RunConverter(std::unique_ptr<platform::FrameSource> source, std::uint64_t maxFrames);
