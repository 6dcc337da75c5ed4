#include "analysis/spectrum_analyser.h"

#include "analysis/magnitude_root.h"
#include "platform/memory.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace analysis {

namespace {

constexpr double TwoPi = 6.283185307; // the constant both table builders use

std::int32_t Log2(std::int32_t n)
{
    std::int32_t bits = 0;
    while ((1 << bits) < n)
        ++bits;
    return bits;
}

std::int32_t Reverse(std::int32_t value, std::int32_t bits)
{
    std::int32_t result = 0;
    for (std::int32_t b = 0; b < bits; ++b)
        result |= ((value >> b) & 1) << (bits - 1 - b);
    return result;
}

std::int16_t* AllocateTable(std::int32_t entries)
{
    return static_cast<std::int16_t*>(platform::Allocate(sizeof(std::int16_t) * static_cast<std::size_t>(entries)));
}

// Every value stored into the block is 16-bit; results outside that range saturate.
std::int16_t Saturate(std::int64_t value)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                              std::numeric_limits<std::int16_t>::max()));
}

void BuildBitReverse(SpectrumAnalyser& analyser)
{
    const std::int32_t points = analyser.size / 2;
    const std::int32_t bits = Log2(points);
    for (std::int32_t i = 0; i < analyser.size; ++i)
        analyser.bitReverse[i] = static_cast<std::int16_t>(2 * Reverse(i % points, bits));
}

// -32768 * sin and -32768 * cos, rounded half up, bounded to 16 bits.
std::int16_t TwiddleValue(double trig)
{
    const double value = std::floor(0.5 - 32768.0 * trig);
    return static_cast<std::int16_t>(std::min(value, 32767.0));
}

void BuildTwiddles(SpectrumAnalyser& analyser)
{
    for (std::int32_t i = 0; i < analyser.size / 2; ++i) {
        const double theta = TwoPi * i / analyser.size;
        const std::int32_t pair = analyser.bitReverse[i] / 2;
        analyser.twiddles[2 * pair] = TwiddleValue(std::sin(theta));
        analyser.twiddles[2 * pair + 1] = TwiddleValue(std::cos(theta));
    }
}

void BuildWindow(SpectrumAnalyser& analyser)
{
    for (std::int32_t i = 0; i < analyser.size; ++i) {
        const double w = 32767.0 * (0.54 - 0.46 * std::cos(TwoPi * i / analyser.size));
        analyser.window[i] = static_cast<std::int16_t>(std::floor(w + 0.5));
    }
}

void ApplyWindow(const SpectrumAnalyser& analyser, std::int16_t* x)
{
    for (std::int32_t k = 0; k < analyser.size; ++k)
        x[k] = static_cast<std::int16_t>((analyser.window[k] * x[k]) >> 15);
}

// Decimation in frequency over the N/2 points (re at 2m, im at 2m + 1), halving at every stage.
// |A|, |B| <= 32768 with A^2 + B^2 <= 2^30 + 2^16, so the sums of products stay below
// 32769 * 46341 in magnitude and fit 32 bits.
void Transform(const SpectrumAnalyser& analyser, std::int16_t* z)
{
    const std::int32_t points = analyser.size / 2;
    for (std::int32_t h = analyser.size / 4; h >= 1; h >>= 1) {
        for (std::int32_t group = 0; group * 2 * h < points; ++group) {
            const std::int32_t a = analyser.twiddles[2 * group];
            const std::int32_t b = analyser.twiddles[2 * group + 1];
            std::int16_t* top = z + 4 * h * group;
            std::int16_t* bottom = top + 2 * h;
            for (std::int32_t m = 0; m < h; ++m) {
                const std::int32_t tRe = top[2 * m], tIm = top[2 * m + 1];
                const std::int32_t bRe = bottom[2 * m], bIm = bottom[2 * m + 1];
                const std::int32_t tr = (b * bRe + a * bIm) >> 15;
                const std::int32_t ti = (a * bRe - b * bIm) >> 15;
                bottom[2 * m] = Saturate((tRe + tr) >> 1);
                top[2 * m] = Saturate((tRe - tr) >> 1);
                bottom[2 * m + 1] = Saturate((tIm - ti) >> 1);
                top[2 * m + 1] = Saturate((tIm + ti) >> 1);
            }
        }
    }
}

// Turns the half-size transform into the spectrum of the N real samples. A coefficient times a
// sum of two 16-bit parts can reach 2^31, so the sums of products are formed in 64 bits.
void SplitStep(const SpectrumAnalyser& analyser, std::int16_t* z)
{
    const std::int32_t points = analyser.size / 2;
    for (std::int32_t k = 1; k <= analyser.size / 4; ++k) {
        std::int16_t* p = z + analyser.bitReverse[k];
        std::int16_t* q = z + analyser.bitReverse[points - k];
        const std::int16_t* pair = analyser.twiddles + analyser.bitReverse[k];
        const std::int64_t a = p[0], b = p[1], c = q[0], d = q[1];
        const std::int64_t coefA = pair[0], coefB = pair[1];
        const std::int64_t u = (coefA * (a - c) - coefB * (b + d)) >> 15;
        const std::int64_t v = (coefA * (b + d) + coefB * (a - c)) >> 15;
        p[0] = Saturate((a + c + u) >> 1);
        q[0] = Saturate((a + c - u) >> 1);
        p[1] = Saturate((v + (b - d)) >> 1);
        q[1] = Saturate((v - (b - d)) >> 1);
    }
    z[0] = Saturate(std::int32_t{z[0]} + z[1]);
    z[1] = 0;
}

// Squared modulus in 32 bits; the one case that leaves that range (both parts -32768) is 0.
std::int32_t SquaredModulus(std::int32_t re, std::int32_t im)
{
    const std::int64_t v = std::int64_t{re} * re + std::int64_t{im} * im;
    return v > std::numeric_limits<std::int32_t>::max() ? 0 : static_cast<std::int32_t>(v);
}

std::int32_t Magnitudes(const SpectrumAnalyser& analyser, const std::int16_t* z, std::int32_t* magnitudes)
{
    std::int32_t peak = 0;
    for (std::int32_t k = 0; k < analyser.size / 2; ++k) {
        const std::int16_t* point = z + analyser.bitReverse[k];
        magnitudes[k] = MagnitudeRoot(SquaredModulus(point[0], point[1]));
        peak = std::max(peak, magnitudes[k]);
    }
    return peak;
}

} // namespace

std::int32_t InitAnalyser(SpectrumAnalyser& analyser, std::int32_t n)
{
    analyser.lock.create();
    analyser.size = n;
    analyser.bitReverse = AllocateTable(n);
    analyser.twiddles = analyser.bitReverse ? AllocateTable(n) : nullptr; // n / 2 pairs
    analyser.window = analyser.twiddles ? AllocateTable(n) : nullptr;
    if (analyser.window == nullptr) {
        ReleaseAnalyser(analyser);
        return 0;
    }
    BuildBitReverse(analyser);
    BuildTwiddles(analyser);
    BuildWindow(analyser);
    return 1;
}

void AnalyseBlock(SpectrumAnalyser& analyser, std::int16_t* block, std::int32_t* magnitudes)
{
    ApplyWindow(analyser, block);
    Transform(analyser, block);
    SplitStep(analyser, block);
    const std::int32_t peak = Magnitudes(analyser, block, magnitudes);
    platform::ScopedLock guard(analyser.lock);
    analyser.peak = peak;
}

std::int32_t ReadPeak(SpectrumAnalyser& analyser)
{
    platform::ScopedLock guard(analyser.lock);
    return analyser.peak;
}

void ReleaseAnalyser(SpectrumAnalyser& analyser)
{
    if (analyser.size == 0)
        return;
    platform::Release(analyser.bitReverse);
    platform::Release(analyser.twiddles);
    platform::Release(analyser.window);
    analyser.bitReverse = analyser.twiddles = analyser.window = nullptr;
    analyser.size = 0;
    analyser.lock.destroy();
}

} // namespace analysis
