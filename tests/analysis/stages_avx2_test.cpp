#include "analysis/stages_avx2.h"

#include "analysis/spectrum_analyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

using namespace analysis;

namespace {

using Parts = std::array<std::int16_t, BinCount>;

std::int16_t Store(std::int32_t value) { return static_cast<std::int16_t>(std::clamp(value, -32768, 32767)); }

// The stage as the algorithm states it, one butterfly at a time.
void StageStepByStep(const std::int16_t* twiddles, int half, Parts& re, Parts& im)
{
    for (int g = 0; 2 * half * g < BinCount; ++g) {
        const std::int32_t a = twiddles[2 * g], b = twiddles[2 * g + 1];
        for (int m = 2 * half * g; m < 2 * half * g + half; ++m) {
            const std::int32_t tRe = re[m], tIm = im[m], bRe = re[m + half], bIm = im[m + half];
            const std::int32_t tr = (b * bRe + a * bIm) >> 15, ti = (a * bRe - b * bIm) >> 15;
            re[m + half] = Store((tRe + tr) >> 1);
            re[m] = Store((tRe - tr) >> 1);
            im[m + half] = Store((tIm - ti) >> 1);
            im[m] = Store((tIm + ti) >> 1);
        }
    }
}

// Random points, and points at -32768 and 32767 only, where the sums of products are largest
// and the halved results leave 16 bits.
void FillPoints(std::mt19937& random, bool extremes, Parts& re, Parts& im)
{
    std::uniform_int_distribution<int> any(-32768, 32767), extreme(0, 1);
    for (int m = 0; m < BinCount; ++m) {
        re[m] = static_cast<std::int16_t>(extremes ? (extreme(random) ? 32767 : -32768) : any(random));
        im[m] = static_cast<std::int16_t>(extremes ? (extreme(random) ? 32767 : -32768) : any(random));
    }
}

class StagesAvx2Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveStagesAvx2())
            GTEST_SKIP() << "no AVX2 stages in this build or on this processor";
        ASSERT_EQ(InitAnalyser(analyser, BlockSize), 1);
    }
    void TearDown() override { ReleaseAnalyser(analyser); }

    SpectrumAnalyser analyser;
    std::mt19937 random{17};
};

} // namespace

TEST_F(StagesAvx2Test, EachWideStageGivesTheStepByStepStageBitForBit)
{
    for (const int half : {64, 32, 16, 8})
        for (int trial = 0; trial < 200; ++trial) {
            Parts re, im;
            FillPoints(random, trial % 2 == 0, re, im);
            Parts expectedRe = re, expectedIm = im;
            StageStepByStep(analyser.twiddles, half, expectedRe, expectedIm);
            WideStageAvx2(analyser.twiddles, half, BinCount, re.data(), im.data());
            ASSERT_EQ(re, expectedRe) << "half-width " << half << " trial " << trial;
            ASSERT_EQ(im, expectedIm) << "half-width " << half << " trial " << trial;
        }
}

TEST_F(StagesAvx2Test, LastThreeStagesGiveTheStepByStepStagesBitForBit)
{
    for (int trial = 0; trial < 400; ++trial) {
        Parts re, im;
        FillPoints(random, trial % 2 == 0, re, im);
        Parts expectedRe = re, expectedIm = im;
        for (const int half : {4, 2, 1})
            StageStepByStep(analyser.twiddles, half, expectedRe, expectedIm);
        LastThreeStagesAvx2(analyser.twiddles, BinCount, re.data(), im.data());
        ASSERT_EQ(re, expectedRe) << "trial " << trial;
        ASSERT_EQ(im, expectedIm) << "trial " << trial;
    }
}
