#include "analysis/wide_stage_avx2.h"

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && !defined(_WIN32)
#define KORVALE_WIDE_STAGE_AVX2 1
#include <immintrin.h>
#else
#define KORVALE_WIDE_STAGE_AVX2 0
#endif

namespace analysis {

#if KORVALE_WIDE_STAGE_AVX2

namespace {

// Sixteen butterflies with one twiddle pair (a, b). Each 32-bit lane holds a bottom's (re, im)
// and pmaddwd forms b * re + a * im exactly. For a * re - b * im, -b may not fit 16 bits, so
// the lanes take ~b = -b - 1 and add im back. The sums fit 32 bits as in the portable stage,
// and the saturating pack stores the halved results as that stage saturates them. The unpacks
// and packs both work within 128-bit halves, so the points keep their order.
struct Twiddle {
    __m256i forReal, forImaginary; // (b, a) and (a, ~b) in every lane
};

__attribute__((target("avx2"))) inline void Butterflies(const Twiddle& w, __m256i& tRe, __m256i& tIm, __m256i& bRe,
                                                       __m256i& bIm)
{
    __m256i newTopRe[2], newTopIm[2], newBottomRe[2], newBottomIm[2];
    for (int half = 0; half < 2; ++half) {
        const __m256i bottom = half == 0 ? _mm256_unpacklo_epi16(bRe, bIm) : _mm256_unpackhi_epi16(bRe, bIm);
        const __m256i top = half == 0 ? _mm256_unpacklo_epi16(tRe, tIm) : _mm256_unpackhi_epi16(tRe, tIm);
        const __m256i tr = _mm256_srai_epi32(_mm256_madd_epi16(bottom, w.forReal), 15);
        const __m256i ti = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(bottom, w.forImaginary), _mm256_srai_epi32(bottom, 16)), 15);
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
    return {_mm256_set1_epi32(LanePair(b, a)), _mm256_set1_epi32(LanePair(a, ~b))};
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
        const Twiddle w = {_mm256_permute2x128_si256(first.forReal, second.forReal, 0x20),
                           _mm256_permute2x128_si256(first.forImaginary, second.forImaginary, 0x20)};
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

} // namespace

bool HaveWideStageAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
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

bool HaveWideStageAvx2() { return false; }

void WideStageAvx2(const std::int16_t*, std::int32_t, std::int32_t, std::int16_t*, std::int16_t*) {}

#endif

} // namespace analysis
