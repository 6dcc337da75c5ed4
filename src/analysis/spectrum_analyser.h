// The spectrum analyser: one block of N signed 16-bit samples in, N/2 magnitudes out, by a
// 16-bit fixed-point Hamming window, a radix-2 transform over N/2 complex points halved at
// every stage, a split step to the real-input spectrum and an integer square root. The tables
// are built in floating point once per capture; each block is pure integer arithmetic.
#pragma once

#include "platform/core/sync.h"

#include <cstdint>

namespace analysis {

inline constexpr std::int32_t BlockSize = 256;          // samples per block
inline constexpr std::int32_t BinCount = BlockSize / 2; // magnitudes per block

struct SpectrumAnalyser {
    platform::Lock lock;                 // guards peak and nothing else
    std::int32_t size = 0;               // N; 0 while not initialised
    std::int16_t* bitReverse = nullptr;  // N entries: 2 * rev(i mod N/2)
    std::int32_t peak = 0;               // largest magnitude of the latest block
    std::int16_t* twiddles = nullptr;    // N/2 pairs (-sin, -cos) at bit-reversed positions
    std::int16_t* window = nullptr;      // N Hamming coefficients
};

// Builds the tables for blocks of n samples (a power of two, at least 4). 1 on success; on an
// allocation failure everything is released again and the result is 0.
std::int32_t InitAnalyser(SpectrumAnalyser& analyser, std::int32_t n);

// Transforms `block` (size samples, overwritten with intermediate values) into size / 2
// magnitudes, each at least 1, and stores the largest as the peak.
void AnalyseBlock(SpectrumAnalyser& analyser, std::int16_t* block, std::int32_t* magnitudes);

std::int32_t ReadPeak(SpectrumAnalyser& analyser);

// Frees the tables; harmless on an analyser that is not initialised.
void ReleaseAnalyser(SpectrumAnalyser& analyser);

} // namespace analysis
