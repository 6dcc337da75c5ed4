// The spectrum analyser: one block of N signed 16-bit samples in, N/2 magnitudes out, by a
// 16-bit fixed-point Hamming window, a radix-2 transform over N/2 complex points halved at
// every stage, a split step to the real-input spectrum and an integer square root. The tables
// are built in floating point once per capture; each block is pure integer arithmetic.
#pragma once

#include "context/spectrum_analyser_data.h"

#include <cstdint>

namespace analysis {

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
