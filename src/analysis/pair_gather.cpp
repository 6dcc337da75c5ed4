/*
 * Copies pairs of adjacent 16-bit values from scattered offsets into one packed array, with AVX2
 * gathers where the build and the CPU have them and a plain loop elsewhere. GatherPairs picks the
 * way on each call, while GatherPairsBy lets the caller force one. Both ways give the same output.
 */
#include "analysis/pair_gather.h"

#include <cstring>

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define KORVALE_AVX2_GATHER 1
#include <immintrin.h>
#else
#define KORVALE_AVX2_GATHER 0
#endif

namespace analysis {

namespace {

void GatherPortable(const std::int16_t* pairs, const std::int16_t* offsets, std::int32_t count, std::int16_t* out)
{
    for (std::int32_t k = 0; k < count; ++k)
        std::memcpy(out + 2 * k, pairs + offsets[k], 2 * sizeof(std::int16_t));
}

#if KORVALE_AVX2_GATHER
// Eight pairs a step, each read as one 32-bit value at pairs + offset (a scale of 2 bytes).
__attribute__((target("avx2"))) void GatherAvx2(const std::int16_t* pairs, const std::int16_t* offsets,
                                                std::int32_t count, std::int16_t* out)
{
    const auto* base = reinterpret_cast<const int*>(pairs);
    std::int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        // Offsets count 16-bit values and are widened with their sign; the scale of 2 turns offset
        // 3 into byte 6.
        const __m256i index = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets + k)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * k), _mm256_i32gather_epi32(base, index, 2));
    }
    // The loop leaves fewer than eight pairs: of 19, two steps take 16 and this copies 3.
    GatherPortable(pairs, offsets + k, count - k, out + 2 * k);
}

bool CpuHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

bool HasGatherWay(GatherWay way)
{
#if KORVALE_AVX2_GATHER
    if (way == GatherWay::Avx2)
        return CpuHasAvx2();
#endif
    return way == GatherWay::Portable;
}

// Does not test the CPU, so ask HasGatherWay before forcing Avx2.
void GatherPairsBy(GatherWay way, const std::int16_t* pairs, const std::int16_t* offsets, std::int32_t count,
                   std::int16_t* out)
{
#if KORVALE_AVX2_GATHER
    if (way == GatherWay::Avx2) {
        GatherAvx2(pairs, offsets, count, out);
        return;
    }
#endif
    GatherPortable(pairs, offsets, count, out);
}

void GatherPairs(const std::int16_t* pairs, const std::int16_t* offsets, std::int32_t count, std::int16_t* out)
{
    GatherPairsBy(HasGatherWay(GatherWay::Avx2) ? GatherWay::Avx2 : GatherWay::Portable, pairs, offsets, count, out);
}

} // namespace analysis
