// The level of a block of raw samples, as the window's meter shows it: the peak of the samples'
// magnitudes and their mean square, and both in dB below full scale (dBFS). Full scale is
// 32768: a sample of -32768 peaks at 0 dBFS, and a sine that swings to full scale has an RMS
// level of -3.01 dBFS (the mean square against a full-scale square wave's).
#pragma once

#include "context/decoder_context.h"

#include <cstddef>
#include <cstdint>

namespace analysis {

inline constexpr double FullScale = 32768.0;

BlockLevelReading MeasureBlockLevel(const std::int16_t* samples, std::size_t count);

// -infinity for silence (a peak or mean square of 0).
double PeakDbfs(std::int32_t peak);
double RmsDbfs(double meanSquare);

} // namespace analysis
