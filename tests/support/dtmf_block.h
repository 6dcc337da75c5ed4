// One captured block (256 samples at 11025 Hz) holding the two tones of a keypad key, or
// silence for any other character.
#pragma once

#include "tonegen/tone_generator.h"

#include <array>
#include <cmath>
#include <cstdint>

using SampleBlockData = std::array<std::int16_t, 256>;

inline SampleBlockData DtmfBlock(char key, double amplitude = 8000.0)
{
    SampleBlockData block{};
    double rowHz = 0, columnHz = 0;
    if (!tonegen::KeyFrequencies(key, &rowHz, &columnHz))
        return block;
    const double twoPi = 6.283185307179586;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const double t = static_cast<double>(i) / 11025.0;
        const double value = amplitude * (std::sin(twoPi * rowHz * t) + std::sin(twoPi * columnHz * t));
        block[i] = static_cast<std::int16_t>(std::lround(value));
    }
    return block;
}
