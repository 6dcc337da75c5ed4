// One captured block (256 samples at 11025 Hz) holding the two tones of a keypad key, or
// silence for any other character.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

using SampleBlockData = std::array<std::int16_t, 256>;

inline SampleBlockData DtmfBlock(char key, double amplitude = 8000.0)
{
    constexpr double rowHz[4] = {697.0, 770.0, 852.0, 941.0};
    constexpr double columnHz[4] = {1209.0, 1336.0, 1477.0, 1633.0};
    constexpr std::string_view layout = "123A456B789C*0#D";
    SampleBlockData block{};
    const auto at = layout.find(key);
    if (at == std::string_view::npos)
        return block;
    const double twoPi = 6.283185307179586;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const double t = static_cast<double>(i) / 11025.0;
        const double value = amplitude * (std::sin(twoPi * rowHz[at / 4] * t) + std::sin(twoPi * columnHz[at % 4] * t));
        block[i] = static_cast<std::int16_t>(std::lround(value));
    }
    return block;
}
