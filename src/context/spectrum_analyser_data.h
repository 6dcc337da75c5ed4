// The spectrum analyser's data, a part of the decoder context: its tables and the latest
// block's peak. What works on it is in analysis/spectrum_analyser.h.
#pragma once

#include "platform/core/sync.h"

#include <cstdint>

namespace analysis {

inline constexpr std::int32_t BlockSize = 256;          // samples per block
inline constexpr std::int32_t BinCount = BlockSize / 2; // magnitudes per block

struct SpectrumAnalyser {
    platform::Lock lock;                // guards peak and nothing else
    std::int32_t size = 0;              // N; 0 while not initialised
    std::int16_t* bitReverse = nullptr; // N entries: 2 * rev(i mod N/2)
    std::int32_t peak = 0;              // largest magnitude of the latest block
    std::int16_t* twiddles = nullptr;   // N/2 pairs (-sin, -cos) at bit-reversed positions
    std::int16_t* window = nullptr;     // N Hamming coefficients
};

} // namespace analysis
