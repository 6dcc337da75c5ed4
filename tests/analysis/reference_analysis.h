// The block analysis step by step on the interleaved block, as the algorithm is written, for
// comparing the analyser's fast arrangement against, bit for bit. Saturation of stored values
// and 64-bit split-step products as the analyser does them.
#pragma once

#include "analysis/magnitude_root.h"
#include "analysis/spectrum_analyser.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace reference {

inline std::int16_t Store(std::int64_t value)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, -32768, 32767));
}

inline std::array<std::int32_t, analysis::BinCount> Analyse(const analysis::SpectrumAnalyser& an,
                                                            std::array<std::int16_t, analysis::BlockSize> x)
{
    const int N = an.size, n = N / 2;
    for (int k = 0; k < N; ++k)
        x[k] = static_cast<std::int16_t>((an.window[k] * x[k]) >> 15);
    for (int h = N / 4; h >= 1; h /= 2)
        for (int g = 0; 2 * h * g < n; ++g) {
            const std::int32_t A = an.twiddles[2 * g], B = an.twiddles[2 * g + 1];
            for (int m = 2 * h * g; m < 2 * h * g + h; ++m) {
                const std::int32_t tr0 = x[2 * m], ti0 = x[2 * m + 1], br = x[2 * (m + h)], bi = x[2 * (m + h) + 1];
                const std::int32_t Tr = (B * br + A * bi) >> 15, Ti = (A * br - B * bi) >> 15;
                x[2 * (m + h)] = Store((tr0 + Tr) >> 1);
                x[2 * m] = Store((tr0 - Tr) >> 1);
                x[2 * (m + h) + 1] = Store((ti0 - Ti) >> 1);
                x[2 * m + 1] = Store((ti0 + Ti) >> 1);
            }
        }
    for (int k = 1; k <= N / 4; ++k) {
        const int P = an.bitReverse[k], Q = an.bitReverse[n - k];
        const std::int64_t A = an.twiddles[P], B = an.twiddles[P + 1];
        const std::int64_t a = x[P], b = x[P + 1], c = x[Q], d = x[Q + 1];
        const std::int64_t U = (A * (a - c) - B * (b + d)) >> 15, V = (A * (b + d) + B * (a - c)) >> 15;
        x[P] = Store((a + c + U) >> 1);
        x[Q] = Store((a + c - U) >> 1);
        x[P + 1] = Store((V + (b - d)) >> 1);
        x[Q + 1] = Store((V - (b - d)) >> 1);
    }
    x[0] = Store(std::int64_t{x[0]} + x[1]);
    x[1] = 0;
    std::array<std::int32_t, analysis::BinCount> m{};
    for (int k = 0; k < n; ++k) {
        const std::int64_t re = x[an.bitReverse[k]], im = x[an.bitReverse[k] + 1];
        const std::int64_t v = re * re + im * im;
        m[k] = analysis::MagnitudeRootByIteration(v > 2147483647 ? 0 : static_cast<std::int32_t>(v));
    }
    return m;
}

} // namespace reference
