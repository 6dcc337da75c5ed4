#include "analysis/spectrum_analyser.h"

#include "analysis/magnitude_root.h"
#include "analysis/stages_avx2.h"
#include "platform/core/memory.h"
#include "platform/core/vector_clones.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace analysis {

namespace {

constexpr double TwoPi = 6.283185307; // the constant both table builders use
constexpr std::int32_t MaxPoints = BlockSize / 2;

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
template <typename Wide> std::int16_t Saturate(Wide value)
{
    return static_cast<std::int16_t>(
        std::clamp<Wide>(value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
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

// The points of the transform, real and imaginary parts apart so that the stages vectorise.
struct Points {
    alignas(64) std::int16_t re[MaxPoints];
    alignas(64) std::int16_t im[MaxPoints];
};

// Windows the samples in place.
KORVALE_VECTOR_CLONES void ApplyWindow(std::int32_t size, const std::int16_t* window, std::int16_t* x)
{
    for (std::int32_t k = 0; k < size; ++k)
        x[k] = static_cast<std::int16_t>((window[k] * x[k]) >> 15);
}

// Top t and bottom b become (t - b e^(-i theta)) / 2 and (t + b e^(-i theta)) / 2 in the
// arrangement of the halving transform. |A|, |B| <= 32768 with A^2 + B^2 <= 2^30 + 2^16, so
// the sums of products stay below 32769 * 46341 in magnitude and fit 32 bits.
inline void Butterfly(std::int16_t& topRe, std::int16_t& topIm, std::int16_t& bottomRe, std::int16_t& bottomIm,
                      std::int32_t a, std::int32_t b)
{
    const std::int32_t tRe = topRe, tIm = topIm, bRe = bottomRe, bIm = bottomIm;
    const std::int32_t tr = (b * bRe + a * bIm) >> 15;
    const std::int32_t ti = (a * bRe - b * bIm) >> 15;
    bottomRe = Saturate((tRe + tr) >> 1);
    topRe = Saturate((tRe - tr) >> 1);
    bottomIm = Saturate((tIm - ti) >> 1);
    topIm = Saturate((tIm + ti) >> 1);
}

// One stage of half-width H: groups of 2H points, group g turning with twiddle pair g. H is a
// constant so that the compiler sees the tops and bottoms apart and vectorises.
template <std::int32_t H> KORVALE_VECTOR_CLONES void Stage(const std::int16_t* twiddles, std::int32_t points, Points& z)
{
    for (std::int32_t group = 0; group * 2 * H < points; ++group) {
        const std::int32_t a = twiddles[2 * group], b = twiddles[2 * group + 1];
        std::int16_t* re = z.re + 2 * H * group;
        std::int16_t* im = z.im + 2 * H * group;
        for (std::int32_t m = 0; m < H; ++m)
            Butterfly(re[m], im[m], re[m + H], im[m + H], a, b);
    }
}

// The stage of half-width H on one block of Block points held apart, block b turning with
// pairs b * Block / (2H) onwards; then the narrower stages.
template <std::int32_t Block, std::int32_t H>
inline void StagesInBlock(const std::int16_t* twiddles, std::int32_t block, std::int16_t* re, std::int16_t* im)
{
#pragma GCC unroll 16
    for (std::int32_t group = 0; group < Block / (2 * H); ++group) {
        const std::int16_t* pair = twiddles + 2 * (block * (Block / (2 * H)) + group);
#pragma GCC unroll 16
        for (std::int32_t m = 2 * H * group; m < 2 * H * group + H; ++m)
            Butterfly(re[m], im[m], re[m + H], im[m + H], pair[0], pair[1]);
    }
    if constexpr (H > 1)
        StagesInBlock<Block, H / 2>(twiddles, block, re, im);
}

// The stages of half-width Block / 2 down to 1 stay within blocks of Block points. All blocks
// are worked on at once, a block to a lane, which vectorises where the narrow stages alone do
// not.
template <std::int32_t Block>
KORVALE_VECTOR_CLONES void StagesWithinBlocks(const std::int16_t* twiddles, std::int32_t points, Points& z)
{
    for (std::int32_t block = 0; block < points / Block; ++block) {
        std::int16_t re[Block], im[Block];
#pragma GCC unroll 16
        for (std::int32_t j = 0; j < Block; ++j) {
            re[j] = z.re[Block * block + j];
            im[j] = z.im[Block * block + j];
        }
        StagesInBlock<Block, Block / 2>(twiddles, block, re, im);
#pragma GCC unroll 16
        for (std::int32_t j = 0; j < Block; ++j) {
            z.re[Block * block + j] = re[j];
            z.im[Block * block + j] = im[j];
        }
    }
}

// One stage of half-width H, with AVX2 where the processor has it and the stage fills its
// vectors.
template <std::int32_t H> void WideStage(const std::int16_t* twiddles, std::int32_t points, Points& z)
{
    if ((H % 16 == 0 || points % 32 == 0) && HaveStagesAvx2())
        WideStageAvx2(twiddles, H, points, z.re, z.im);
    else
        Stage<H>(twiddles, points, z);
}

// The stages of half-width 4, 2 and 1, with AVX2 where it can.
void LastThreeStages(const std::int16_t* twiddles, std::int32_t points, Points& z)
{
    if (points % 32 == 0 && HaveStagesAvx2())
        LastThreeStagesAvx2(twiddles, points, z.re, z.im);
    else
        StagesWithinBlocks<8>(twiddles, points, z);
}

// Decimation in frequency over the N/2 points, halving at every stage; the result is in
// bit-reversed order.
void Transform(const SpectrumAnalyser& analyser, Points& z)
{
    const std::int32_t points = analyser.size / 2;
    const std::int16_t* twiddles = analyser.twiddles;
    switch (analyser.size / 4) { // the first half-width; each case falls through to the next
    case 64:
        WideStage<64>(twiddles, points, z);
        [[fallthrough]];
    case 32:
        WideStage<32>(twiddles, points, z);
        [[fallthrough]];
    case 16:
        WideStage<16>(twiddles, points, z);
        [[fallthrough]];
    case 8:
        WideStage<8>(twiddles, points, z);
        [[fallthrough]];
    case 4:
        LastThreeStages(twiddles, points, z);
        break;
    case 2:
        StagesWithinBlocks<4>(twiddles, points, z);
        break;
    default:
        StagesWithinBlocks<2>(twiddles, points, z);
    }
}

// The points as (re, im) pairs, the layout in which they are moved into bin order, and back.
KORVALE_VECTOR_CLONES void Interleave(std::int32_t points, const Points& z, std::int16_t* pairs)
{
    for (std::int32_t m = 0; m < points; ++m) {
        pairs[2 * m] = z.re[m];
        pairs[2 * m + 1] = z.im[m];
    }
}

KORVALE_VECTOR_CLONES void Deinterleave(std::int32_t points, const std::int16_t* pairs, Points& z)
{
    for (std::int32_t m = 0; m < points; ++m) {
        z.re[m] = pairs[2 * m];
        z.im[m] = pairs[2 * m + 1];
    }
}

// out[2k] and out[2k + 1] become pairs[offsets[k]] and pairs[offsets[k] + 1]: each pair moved
// as one 32-bit value.
void GatherPairs(const std::int16_t* pairs, const std::int16_t* offsets, std::int32_t count, std::int16_t* out)
{
    for (std::int32_t k = 0; k < count; ++k)
        std::memcpy(out + 2 * k, pairs + offsets[k], 2 * sizeof(std::int16_t));
}

// (x + y) >> 15 and (x - y) >> 15 of two 32-bit products whose sum may not fit 32 bits: the
// whole multiples of 2^15 apart, the remainders (each below 2^15) together.
inline std::int32_t ShiftedSum(std::int32_t x, std::int32_t y)
{
    return (x >> 15) + (y >> 15) + (((x & 0x7fff) + (y & 0x7fff)) >> 15);
}

inline std::int32_t ShiftedDifference(std::int32_t x, std::int32_t y)
{
    return (x >> 15) - (y >> 15) + (((x & 0x7fff) - (y & 0x7fff)) >> 15);
}

// One split of bin k (parts a, b) with its mirror n - k (parts c, d) by the pair (coefA, coefB).
// A coefficient times a - c or times -(b + d) always fits 32 bits (|a - c| <= 65535 and
// -(b + d) <= 65536); the two sums of products may not, so they are shifted apart.
struct SplitBins {
    std::int16_t lowRe, lowIm, highRe, highIm;
};

inline SplitBins Split(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t coefA,
                       std::int32_t coefB)
{
    const std::int32_t difference = a - c, negatedSum = -(b + d);
    const std::int32_t u = ShiftedSum(coefA * difference, coefB * negatedSum);
    const std::int32_t v = ShiftedDifference(coefB * difference, coefA * negatedSum);
    return {Saturate((a + c + u) >> 1), Saturate((v + (b - d)) >> 1), Saturate((a + c - u) >> 1),
            Saturate((v - (b - d)) >> 1)};
}

// Turns the half-size transform, in bin order, into the spectrum of the N real samples;
// coefficients holds the twiddle pair of each bin up to N/4 as (A, B) pairs. Bin k pairs with
// its mirror N/2 - k; the results go to separate halves first, so that the loop vectorises
// whole, and bin N/4, its own mirror, keeps the mirror's result.
KORVALE_VECTOR_CLONES void SplitStep(std::int32_t points, const Points& bins, const std::int16_t* coefficients,
                                     Points& spectrum)
{
    const std::int32_t quarter = points / 2;
    alignas(32) std::int16_t lowRe[MaxPoints / 2 + 1], lowIm[MaxPoints / 2 + 1];
    alignas(32) std::int16_t highRe[MaxPoints / 2 + 1], highIm[MaxPoints / 2 + 1];
    for (std::int32_t k = 1; k <= quarter; ++k) {
        const SplitBins s = Split(bins.re[k], bins.im[k], bins.re[points - k], bins.im[points - k], coefficients[2 * k],
                                  coefficients[2 * k + 1]);
        lowRe[k] = s.lowRe;
        lowIm[k] = s.lowIm;
        highRe[k] = s.highRe;
        highIm[k] = s.highIm;
    }
    lowRe[0] = Saturate(std::int32_t{bins.re[0]} + bins.im[0]);
    lowIm[0] = 0;
    for (std::int32_t k = 0; k < quarter; ++k) {
        spectrum.re[k] = lowRe[k];
        spectrum.im[k] = lowIm[k];
    }
    for (std::int32_t k = 1; k <= quarter; ++k) {
        spectrum.re[points - k] = highRe[k];
        spectrum.im[points - k] = highIm[k];
    }
}

// Squared moduli; the one case beyond 32 bits (both parts -32768) gives 0.
KORVALE_VECTOR_CLONES void SquaredModuli(std::int32_t points, const Points& z, std::int32_t* squares)
{
    for (std::int32_t p = 0; p < points; ++p) {
        const std::int32_t re = z.re[p], im = z.im[p];
        const std::uint32_t v = static_cast<std::uint32_t>(re * re) + static_cast<std::uint32_t>(im * im);
        squares[p] =
            v > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ? 0 : static_cast<std::int32_t>(v);
    }
}

KORVALE_VECTOR_CLONES std::int32_t Largest(const std::int32_t* values, std::int32_t count)
{
    std::int32_t largest = 0;
    for (std::int32_t k = 0; k < count; ++k)
        largest = std::max(largest, values[k]);
    return largest;
}

} // namespace

std::int32_t InitAnalyser(SpectrumAnalyser& analyser, std::int32_t n)
{
    if (n < 4 || n > BlockSize || (n & (n - 1)) != 0)
        return 0;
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
    const std::int32_t points = analyser.size / 2;
    Points z;
    ApplyWindow(analyser.size, analyser.window, block);
    Deinterleave(points, block, z); // point m is (x[2m], x[2m + 1])
    Transform(analyser, z);
    // Point rev(k) holds bin k, and twiddle pair rev(k) is the split step's pair for bin k.
    alignas(32) std::int16_t byPoint[2 * MaxPoints], byBin[2 * MaxPoints], coefficients[2 * (MaxPoints / 2 + 1)];
    Interleave(points, z, byPoint);
    GatherPairs(byPoint, analyser.bitReverse, points, byBin);
    GatherPairs(analyser.twiddles, analyser.bitReverse, points / 2 + 1, coefficients);
    Points bins;
    Deinterleave(points, byBin, bins);
    SplitStep(points, bins, coefficients, z);
    std::int32_t squares[MaxPoints];
    SquaredModuli(points, z, squares);
    MagnitudeRoots(squares, magnitudes, points);
    const std::int32_t peak = Largest(magnitudes, points);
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
