// What korvale-tone's timings leave to the receiver. Its tone detector confirms a key on the
// second of two consecutive 256-sample blocks (23.2 ms each at 11025 Hz) that hold it alone,
// and reports a key again only after a block without it; its telemetry decoder begins a frame
// only after more than 5 s without a key, and takes one only when its keys arrive within 5 s.
// A key's arrival is the tick of the block that confirmed it: two to three blocks after its
// tone began, depending on how the tone falls on the blocks.
#pragma once

#include "context/spectrum_analyser_data.h"
#include "platform/audio/recording/block_converter.h"
#include "tonegen/tone_generator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

// Whole milliseconds that hold this many samples of the receiver's 11025 Hz.
constexpr std::int32_t MsHolding(std::int64_t samples)
{
    return static_cast<std::int32_t>((samples * 1000 + platform::CaptureRate - 1) / platform::CaptureRate);
}

// The shortest tone that covers two whole consecutive blocks however it falls on them: three
// blocks less one sample (767 samples, 70 ms).
inline constexpr std::int32_t ConfirmedToneMs = MsHolding(3 * analysis::BlockSize - 1);
// The shortest pause that holds one whole block however it falls: two blocks less one sample
// (511 samples, 47 ms).
inline constexpr std::int32_t WholeBlockPauseMs = MsHolding(2 * analysis::BlockSize - 1);

// One sentence for each timing the receiver may not decode as sent; empty when none.
std::vector<std::string> ToneTimingWarnings(const tonegen::ToneOptions& tone, const std::vector<std::string>& frames);

} // namespace cli
