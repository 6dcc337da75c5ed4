// Sines for the rate converter's filters, and how far what comes out strays from one: the
// settled middle of a filtered sine, `edge` samples in from either end, against the same sine
// at the output rate, or its peak where nothing should be left.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

inline constexpr double SineAmplitude = 0.5;

inline std::vector<float> Sine(double hz, double rate, std::size_t count)
{
    std::vector<float> samples(count);
    for (std::size_t n = 0; n < count; ++n) {
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(n) / rate;
        samples[n] = static_cast<float>(SineAmplitude * std::sin(phase));
    }
    return samples;
}

// The largest difference from `hz` at `rate`, in phase with the input's start.
inline double WorstDeviationFromSine(const std::vector<float>& out, double hz, double rate, std::size_t edge)
{
    const std::vector<float> expected = Sine(hz, rate, out.size());
    double worst = 0.0;
    for (std::size_t j = edge; j + edge < out.size(); ++j)
        worst = std::max(worst, std::abs(static_cast<double>(out[j]) - expected[j]));
    return worst;
}

// The largest magnitude left, in dB against the input sine's.
inline double PeakDb(const std::vector<float>& out, std::size_t edge)
{
    double peak = 0.0;
    for (std::size_t j = edge; j + edge < out.size(); ++j)
        peak = std::max(peak, std::abs(static_cast<double>(out[j])));
    return 20.0 * std::log10(peak / SineAmplitude);
}
