#include "analysis/stages_avx2.h"

// x86-64 only, and not on Windows, where GCC does not keep the stack aligned for the 32-byte
// vectors it may spill.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && !defined(_WIN32)
#define KORVALE_STAGES_AVX2 1
#include <immintrin.h>
#else
#define KORVALE_STAGES_AVX2 0
#endif

namespace analysis {

#if KORVALE_STAGES_AVX2

namespace {

// Sixteen butterflies with one twiddle pair (a, b). Each 32-bit lane holds a bottom's (re, im)
// and pmaddwd forms b * re + a * im exactly. For a * re - b * im, -b may not fit 16 bits, so
// the lanes take ~b = -b - 1 and add im back. The sums fit 32 bits as in the portable stage,
// and the saturating pack stores the halved results as that stage saturates them. The unpacks
// and packs both work within 128-bit halves, so the points keep their order.
// The butterflies of the first four 16-bit lanes of each 128-bit half take the lanes of index
// 0, those of the last four the lanes of index 1.
struct Twiddle {
    __m256i forReal[2], forImaginary[2]; // (b, a) and (a, ~b) in each 32-bit lane
};

__attribute__((target("avx2"))) inline void Butterflies(const Twiddle& w, __m256i& tRe, __m256i& tIm, __m256i& bRe,
                                                        __m256i& bIm)
{
    __m256i newTopRe[2], newTopIm[2], newBottomRe[2], newBottomIm[2];
    for (int half = 0; half < 2; ++half) {
        const __m256i bottom = half == 0 ? _mm256_unpacklo_epi16(bRe, bIm) : _mm256_unpackhi_epi16(bRe, bIm);
        const __m256i top = half == 0 ? _mm256_unpacklo_epi16(tRe, tIm) : _mm256_unpackhi_epi16(tRe, tIm);
        const __m256i tr = _mm256_srai_epi32(_mm256_madd_epi16(bottom, w.forReal[half]), 15);
        const __m256i ti = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(bottom, w.forImaginary[half]), _mm256_srai_epi32(bottom, 16)), 15);
        const __m256i re = _mm256_srai_epi32(_mm256_slli_epi32(top, 16), 16);
        const __m256i im = _mm256_srai_epi32(top, 16);
        newBottomRe[half] = _mm256_srai_epi32(_mm256_add_epi32(re, tr), 1);
        newTopRe[half] = _mm256_srai_epi32(_mm256_sub_epi32(re, tr), 1);
        newBottomIm[half] = _mm256_srai_epi32(_mm256_sub_epi32(im, ti), 1);
        newTopIm[half] = _mm256_srai_epi32(_mm256_add_epi32(im, ti), 1);
    }
    tRe = _mm256_packs_epi32(newTopRe[0], newTopRe[1]);
    tIm = _mm256_packs_epi32(newTopIm[0], newTopIm[1]);
    bRe = _mm256_packs_epi32(newBottomRe[0], newBottomRe[1]);
    bIm = _mm256_packs_epi32(newBottomIm[0], newBottomIm[1]);
}

__attribute__((target("avx2"))) inline __m256i Load(const std::int16_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline void Store(std::int16_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Two 16-bit values as one 32-bit lane, low first.
int LanePair(std::int32_t low, std::int32_t high)
{
    return static_cast<int>((static_cast<std::uint32_t>(high) << 16) | (static_cast<std::uint32_t>(low) & 0xffffu));
}

__attribute__((target("avx2"))) Twiddle LanesOf(const std::int16_t* pair)
{
    const std::int32_t a = pair[0], b = pair[1];
    const __m256i forReal = _mm256_set1_epi32(LanePair(b, a)), forImaginary = _mm256_set1_epi32(LanePair(a, ~b));
    return {{forReal, forReal}, {forImaginary, forImaginary}};
}

// Half-width 16 and more: the tops and bottoms of a group are whole vectors apart.
__attribute__((target("avx2"))) void StageOfWholeVectors(const std::int16_t* twiddles, std::int32_t half,
                                                         std::int32_t points, std::int16_t* re, std::int16_t* im)
{
    for (std::int32_t group = 0; group * 2 * half < points; ++group) {
        const Twiddle w = LanesOf(twiddles + 2 * group);
        for (std::int32_t m = 2 * half * group; m < 2 * half * group + half; m += 16) {
            __m256i tRe = Load(re + m), tIm = Load(im + m), bRe = Load(re + m + half), bIm = Load(im + m + half);
            Butterflies(w, tRe, tIm, bRe, bIm);
            Store(re + m, tRe);
            Store(im + m, tIm);
            Store(re + m + half, bRe);
            Store(im + m + half, bIm);
        }
    }
}

// Half-width 8: a vector holds one group, tops in its lower half and bottoms in its upper; two
// neighbouring groups are regrouped into a vector of tops and one of bottoms, each half of
// them turning with its own group's pair.
__attribute__((target("avx2"))) void StageOfHalfVectors(const std::int16_t* twiddles, std::int32_t points,
                                                        std::int16_t* re, std::int16_t* im)
{
    for (std::int32_t group = 0; group * 16 < points; group += 2) {
        const Twiddle first = LanesOf(twiddles + 2 * group), second = LanesOf(twiddles + 2 * group + 2);
        const __m256i forReal = _mm256_permute2x128_si256(first.forReal[0], second.forReal[0], 0x20);
        const __m256i forImaginary = _mm256_permute2x128_si256(first.forImaginary[0], second.forImaginary[0], 0x20);
        const Twiddle w = {{forReal, forReal}, {forImaginary, forImaginary}};
        std::int16_t* pointRe = re + 16 * group;
        std::int16_t* pointIm = im + 16 * group;
        const __m256i re0 = Load(pointRe), re1 = Load(pointRe + 16), im0 = Load(pointIm), im1 = Load(pointIm + 16);
        __m256i tRe = _mm256_permute2x128_si256(re0, re1, 0x20), bRe = _mm256_permute2x128_si256(re0, re1, 0x31);
        __m256i tIm = _mm256_permute2x128_si256(im0, im1, 0x20), bIm = _mm256_permute2x128_si256(im0, im1, 0x31);
        Butterflies(w, tRe, tIm, bRe, bIm);
        Store(pointRe, _mm256_permute2x128_si256(tRe, bRe, 0x20));
        Store(pointRe + 16, _mm256_permute2x128_si256(tRe, bRe, 0x31));
        Store(pointIm, _mm256_permute2x128_si256(tIm, bIm, 0x20));
        Store(pointIm + 16, _mm256_permute2x128_si256(tIm, bIm, 0x31));
    }
}

// Twiddle pairs (a, b) as read from the table, one to a 32-bit lane, as the butterflies want
// them.
__attribute__((target("avx2"))) inline __m256i Swapped(__m256i pairs)
{
    return _mm256_or_si256(_mm256_slli_epi32(pairs, 16), _mm256_srli_epi32(pairs, 16));
}

__attribute__((target("avx2"))) inline Twiddle FromPairs(__m256i first, __m256i second)
{
    const __m256i notB = _mm256_set1_epi32(static_cast<int>(0xffff0000u));
    return {{Swapped(first), Swapped(second)}, {_mm256_xor_si256(first, notB), _mm256_xor_si256(second, notB)}};
}

// 32-bit elements 0 and 2, or 1 and 3, of each 128-bit half of a, then of b.
__attribute__((target("avx2"))) inline __m256i EvenElements(__m256i a, __m256i b)
{
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88));
}

__attribute__((target("avx2"))) inline __m256i OddElements(__m256i a, __m256i b)
{
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0xdd));
}

// The even, or odd, 16-bit lanes of each 128-bit half of a, then of b.
__attribute__((target("avx2"))) inline __m256i EvenLanes(__m256i a, __m256i b)
{
    const __m256i low = _mm256_set1_epi32(0xffff);
    return _mm256_packus_epi32(_mm256_and_si256(a, low), _mm256_and_si256(b, low));
}

__attribute__((target("avx2"))) inline __m256i OddLanes(__m256i a, __m256i b)
{
    return _mm256_packus_epi32(_mm256_srli_epi32(a, 16), _mm256_srli_epi32(b, 16));
}

__attribute__((target("avx2"))) inline __m256i PairsAt(const std::int16_t* twiddles, std::int32_t pair, __m256i spread)
{
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(twiddles + 2 * pair));
    return _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(four), spread);
}

// The stages of half-width 4, 2 and 1 stay within blocks of eight points, a block to each
// 128-bit half: vectors x (blocks 4i and 4i + 1) and y (blocks 4i + 2 and 4i + 3) are
// regrouped into a vector of tops and one of bottoms for each stage and back again. In the
// stage of half-width h, block b turns with pairs b * 4 / h onwards.
__attribute__((target("avx2"))) void StagesWithinBlocksOfEight(const std::int16_t* twiddles, std::int32_t points,
                                                               std::int16_t* re, std::int16_t* im)
{
    for (std::int32_t i = 0; 32 * i < points; ++i) {
        std::int16_t* pointRe = re + 32 * i;
        std::int16_t* pointIm = im + 32 * i;
        __m256i xRe = Load(pointRe), yRe = Load(pointRe + 16), xIm = Load(pointIm), yIm = Load(pointIm + 16);

        // Half-width 4: the lower and upper 64 bits of each block.
        const __m256i byBlock = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
        Twiddle w = FromPairs(PairsAt(twiddles, 4 * i, byBlock),
                              PairsAt(twiddles, 4 * i, _mm256_add_epi32(byBlock, _mm256_set1_epi32(2))));
        __m256i tRe = _mm256_unpacklo_epi64(xRe, yRe), bRe = _mm256_unpackhi_epi64(xRe, yRe);
        __m256i tIm = _mm256_unpacklo_epi64(xIm, yIm), bIm = _mm256_unpackhi_epi64(xIm, yIm);
        Butterflies(w, tRe, tIm, bRe, bIm);
        xRe = _mm256_unpacklo_epi64(tRe, bRe), yRe = _mm256_unpackhi_epi64(tRe, bRe);
        xIm = _mm256_unpacklo_epi64(tIm, bIm), yIm = _mm256_unpackhi_epi64(tIm, bIm);

        // Half-width 2: 32-bit elements 0 and 2 of each block are tops, 1 and 3 bottoms.
        const __m256i byGroupOfTwo = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
        w = FromPairs(PairsAt(twiddles, 8 * i, byGroupOfTwo), PairsAt(twiddles, 8 * i + 4, byGroupOfTwo));
        tRe = EvenElements(xRe, yRe), bRe = OddElements(xRe, yRe);
        tIm = EvenElements(xIm, yIm), bIm = OddElements(xIm, yIm);
        Butterflies(w, tRe, tIm, bRe, bIm);
        xRe = _mm256_unpacklo_epi32(tRe, bRe), yRe = _mm256_unpackhi_epi32(tRe, bRe);
        xIm = _mm256_unpacklo_epi32(tIm, bIm), yIm = _mm256_unpackhi_epi32(tIm, bIm);

        // Half-width 1: even 16-bit lanes are tops, odd ones bottoms.
        w = FromPairs(Load(twiddles + 32 * i), Load(twiddles + 32 * i + 16));
        tRe = EvenLanes(xRe, yRe), bRe = OddLanes(xRe, yRe);
        tIm = EvenLanes(xIm, yIm), bIm = OddLanes(xIm, yIm);
        Butterflies(w, tRe, tIm, bRe, bIm);
        Store(pointRe, _mm256_unpacklo_epi16(tRe, bRe));
        Store(pointRe + 16, _mm256_unpackhi_epi16(tRe, bRe));
        Store(pointIm, _mm256_unpacklo_epi16(tIm, bIm));
        Store(pointIm + 16, _mm256_unpackhi_epi16(tIm, bIm));
    }
}

} // namespace

bool HaveStagesAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

void LastThreeStagesAvx2(const std::int16_t* twiddles, std::int32_t points, std::int16_t* re, std::int16_t* im)
{
    StagesWithinBlocksOfEight(twiddles, points, re, im);
}

void WideStageAvx2(const std::int16_t* twiddles, std::int32_t half, std::int32_t points, std::int16_t* re,
                   std::int16_t* im)
{
    if (half == 8)
        StageOfHalfVectors(twiddles, points, re, im);
    else
        StageOfWholeVectors(twiddles, half, points, re, im);
}

#else

bool HaveStagesAvx2() { return false; }

// Never called: there are no AVX2 stages here.

void WideStageAvx2(const std::int16_t*, std::int32_t, std::int32_t, std::int16_t*, std::int16_t*) {}

void LastThreeStagesAvx2(const std::int16_t*, std::int32_t, std::int16_t*, std::int16_t*) {}

#endif

} // namespace analysis
