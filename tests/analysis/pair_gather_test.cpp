#include "analysis/pair_gather.h"

#include "analysis/spectrum_analyser.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace analysis;

namespace {

struct Way {
    GatherWay way;
    const char* name;
};

const Way Ways[] = {{GatherWay::Portable, "portable"}, {GatherWay::Avx2, "AVX2"}};

// Every value distinct, so that a pair taken from the wrong place or half-swapped shows.
std::vector<std::int16_t> Distinct(std::size_t size)
{
    std::vector<std::int16_t> values(size);
    std::iota(values.begin(), values.end(), std::int16_t{-300});
    return values;
}

} // namespace

TEST(PairGather, TakesEveryPairFromItsOffsetInEachWay)
{
    SpectrumAnalyser analyser;
    ASSERT_EQ(InitAnalyser(analyser, BlockSize), 1);
    const std::vector<std::int16_t> pairs = Distinct(BlockSize);
    ASSERT_TRUE(HasGatherWay(GatherWay::Portable));
    // Full steps, a step and a rest, and fewer than a step: the lengths the analyser uses and
    // the ones that leave a tail.
    for (const Way& way : Ways) {
        if (!HasGatherWay(way.way))
            continue;
        for (const std::int32_t count : {BinCount, BinCount / 2 + 1, 8, 7, 1}) {
            std::vector<std::int16_t> out(2 * static_cast<std::size_t>(count) + 2, 12345);
            GatherPairsBy(way.way, pairs.data(), analyser.bitReverse, count, out.data());
            for (std::int32_t k = 0; k < count; ++k) {
                ASSERT_EQ(out[2 * k], pairs[analyser.bitReverse[k]]) << way.name << " count " << count << " k " << k;
                ASSERT_EQ(out[2 * k + 1], pairs[analyser.bitReverse[k] + 1]) << way.name << " count " << count << " k " << k;
            }
            EXPECT_EQ(out[2 * count], 12345) << way.name << ": wrote past count " << count;
            EXPECT_EQ(out[2 * count + 1], 12345) << way.name << ": wrote past count " << count;
        }
    }
    ReleaseAnalyser(analyser);
}

TEST(PairGather, RepeatedAndLastOffsets)
{
    // The same pair many times and the very last pair of the source: a wide read must not
    // run past it.
    const std::vector<std::int16_t> pairs = Distinct(18);
    const std::vector<std::int16_t> offsets = {16, 0, 16, 2, 2, 14, 16, 0, 16, 4};
    for (const Way& way : Ways) {
        if (!HasGatherWay(way.way))
            continue;
        std::vector<std::int16_t> out(2 * offsets.size());
        GatherPairsBy(way.way, pairs.data(), offsets.data(), static_cast<std::int32_t>(offsets.size()), out.data());
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            EXPECT_EQ(out[2 * k], pairs[static_cast<std::size_t>(offsets[k])]) << way.name << " " << k;
            EXPECT_EQ(out[2 * k + 1], pairs[static_cast<std::size_t>(offsets[k]) + 1]) << way.name << " " << k;
        }
    }
}
