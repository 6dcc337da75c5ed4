// DTMF recordings made with the tone generator, and a simple per-block key decision on the
// spectrum analyser's magnitudes for checking what a backend delivers.
#pragma once

#include "analysis/spectrum_analyser.h"
#include "analysis/tone_detector.h"
#include "tonegen/tone_generator.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::int16_t> MakeTones(const tonegen::ToneOptions& options, const char* frames)
{
    tonegen::ToneGenerator generator;
    std::vector<std::int16_t> samples;
    if (!tonegen::InitToneGenerator(generator, options, frames))
        return samples;
    std::int16_t chunk[1000];
    while (const std::int32_t n = tonegen::GenerateTones(generator, chunk, 1000))
        samples.insert(samples.end(), chunk, chunk + n);
    return samples;
}

// The key a 256-sample block holds, or 0: the strongest row and column tones, each well above
// the noise bins and clearly above the others of its group.
inline char BlockKey(analysis::SpectrumAnalyser& analyser, const std::int16_t* samples)
{
    std::int16_t block[analysis::BlockSize];
    std::copy_n(samples, analysis::BlockSize, block);
    std::int32_t m[analysis::BinCount];
    analysis::AnalyseBlock(analyser, block, m);
    std::int64_t noise = 0;
    for (std::int32_t k = 15; k <= 39; ++k)
        noise += m[k];
    for (std::int32_t j = 0; j < 4; ++j)
        noise -= m[analysis::RowBins[j]] + m[analysis::ColumnBins[j]];
    noise /= 17;
    auto strongest = [&](const std::int32_t* bins, std::int32_t& index) {
        index = 0;
        for (std::int32_t j = 1; j < 4; ++j)
            if (m[bins[j]] > m[bins[index]])
                index = j;
        for (std::int32_t j = 0; j < 4; ++j)
            if (j != index && 4 * static_cast<std::int64_t>(m[bins[j]]) > m[bins[index]])
                return false;
        return m[bins[index]] > 4 * noise; // the detector's own level at its default factor
    };
    std::int32_t row = 0, column = 0;
    if (!strongest(analysis::RowBins, row) || !strongest(analysis::ColumnBins, column))
        return 0;
    return analysis::KeypadLayout[column + 4 * row];
}

// The keys heard in consecutive blocks, each run of blocks with the same key counted once.
inline std::string KeysInBlocks(const std::vector<std::int16_t>& samples)
{
    analysis::SpectrumAnalyser analyser;
    analysis::InitAnalyser(analyser, analysis::BlockSize);
    std::string keys;
    char previous = 0;
    for (std::size_t at = 0; at + analysis::BlockSize <= samples.size(); at += analysis::BlockSize) {
        const char key = BlockKey(analyser, samples.data() + at);
        if (key != 0 && key != previous)
            keys += key;
        previous = key;
    }
    analysis::ReleaseAnalyser(analyser);
    return keys;
}

// The magnitudes at the eight DTMF bins, summed over every whole block.
inline double ToneBinEnergy(const std::vector<std::int16_t>& samples)
{
    analysis::SpectrumAnalyser analyser;
    analysis::InitAnalyser(analyser, analysis::BlockSize);
    double sum = 0;
    std::int16_t block[analysis::BlockSize];
    std::int32_t m[analysis::BinCount];
    for (std::size_t at = 0; at + analysis::BlockSize <= samples.size(); at += analysis::BlockSize) {
        std::copy_n(samples.data() + at, analysis::BlockSize, block);
        analysis::AnalyseBlock(analyser, block, m);
        for (std::int32_t j = 0; j < 4; ++j)
            sum += m[analysis::RowBins[j]] + m[analysis::ColumnBins[j]];
    }
    analysis::ReleaseAnalyser(analyser);
    return sum;
}
