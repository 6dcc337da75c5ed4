#include "analysis/spectrum_analyser.h"

#include "reference_analysis.h"
#include "support/failing_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

using namespace analysis;

namespace {

using Block = std::array<std::int16_t, BlockSize>;
using Spectrum = std::array<std::int32_t, BinCount>;

const double Pi = std::acos(-1.0);

class AnalyserTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(InitAnalyser(analyser, BlockSize), 1); }
    void TearDown() override { ReleaseAnalyser(analyser); }

    Spectrum Analyse(Block block)
    {
        Spectrum magnitudes{};
        AnalyseBlock(analyser, block.data(), magnitudes.data());
        return magnitudes;
    }

    // 16 |F[k]|, F[k] = (1/128) sum x[j] w[j]/32768 e^(-2 pi i j k / 256): the scale of the result.
    std::array<double, BinCount> Reference(const Block& block) const
    {
        std::array<double, BinCount> result{};
        for (int k = 0; k < BinCount; ++k) {
            std::complex<double> sum = 0;
            for (int j = 0; j < BlockSize; ++j)
                sum += block[j] * (analyser.window[j] / 32768.0) * std::polar(1.0, -2 * Pi * j * k / BlockSize);
            result[k] = 16.0 * std::abs(sum) / 128.0;
        }
        return result;
    }

    SpectrumAnalyser analyser;
};

Block Sine(double amplitude, double bin)
{
    Block block{};
    for (int j = 0; j < BlockSize; ++j)
        block[j] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * Pi * bin * j / BlockSize)));
    return block;
}

Block Constant(std::int16_t value)
{
    Block block;
    block.fill(value);
    return block;
}

} // namespace

TEST_F(AnalyserTest, TablesBeginAsTheyShould)
{
    const std::int16_t bitReverse[] = {0, 128, 64, 192, 32, 160, 96, 224, 16, 144};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(analyser.bitReverse[i], bitReverse[i]) << i;
    for (int i = 0; i < BinCount; ++i)
        EXPECT_EQ(analyser.bitReverse[i + BinCount], analyser.bitReverse[i]) << i;

    const std::int16_t twiddles[] = {0, -32768, -32768, 0, -23170, -23170, -23170, 23170};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(analyser.twiddles[i], twiddles[i]) << i;

    EXPECT_EQ(analyser.window[0], 2621);
    EXPECT_EQ(analyser.window[BlockSize / 2], 32767);
    for (int i = 1; i < BlockSize; ++i)
        EXPECT_EQ(analyser.window[i], analyser.window[BlockSize - i]) << i;
}

TEST_F(AnalyserTest, TwiddleNormsKeepButterflySumsInside32Bits)
{
    for (int p = 0; p < BinCount; ++p) {
        const std::int64_t a = analyser.twiddles[2 * p], b = analyser.twiddles[2 * p + 1];
        EXPECT_LE(a * a + b * b, (std::int64_t{1} << 30) + (1 << 16)) << p;
    }
}

TEST_F(AnalyserTest, ZerosGiveOneEverywhere)
{
    const Spectrum magnitudes = Analyse(Constant(0));
    for (std::int32_t m : magnitudes)
        EXPECT_EQ(m, 1);
    EXPECT_EQ(ReadPeak(analyser), 1);
}

TEST_F(AnalyserTest, BinCentredSineAndSteadyOffset)
{
    const struct {
        const char* what;
        Block block;
        int bin;
        double centre, neighbour; // expected magnitudes
    } cases[] = {
        {"sine 1000 in bin 16", Sine(1000, 16), 16, 8640, 3680},
        {"sine 10000 in bin 28", Sine(10000, 28), 28, 86400, 36800},
        {"full-scale sine in bin 50", Sine(32767, 50), 50, 283100, 120600},
        {"offset 16384", Constant(16384), 0, 283100, 120600},
        {"offset 1000", Constant(1000), 0, 17280, 7360},
    };
    for (const auto& c : cases) {
        const Spectrum m = Analyse(c.block);
        EXPECT_NEAR(m[c.bin], c.centre, c.centre * 0.005 + 16) << c.what;
        EXPECT_NEAR(m[c.bin + 1], c.neighbour, c.neighbour * 0.005 + 16) << c.what;
        if (c.bin > 0) {
            EXPECT_NEAR(m[c.bin - 1], c.neighbour, c.neighbour * 0.005 + 16) << c.what;
        }
        EXPECT_EQ(ReadPeak(analyser), m[c.bin]) << c.what;
    }
}

TEST_F(AnalyserTest, ToneBetweenBinsSpreadsOverBoth)
{
    const Spectrum m = Analyse(Sine(8000, 697.0 * BlockSize / 11025.0)); // bin 16.18
    std::array<int, BinCount> order{};
    for (int k = 0; k < BinCount; ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return m[a] > m[b]; });
    EXPECT_EQ(order[0], 16);
    EXPECT_EQ(order[1], 17);
}

TEST_F(AnalyserTest, MatchesAFloatingPointTransformOfTheWindowedBlock)
{
    // Every halving truncates toward minus infinity, biasing the points by up to half a unit
    // per stage; over the eight halvings and the root the result stays within 7 units of |F|
    // (112 magnitude units) of the exact transform at any level (99 seen over 12,000 blocks).
    constexpr double Tolerance = 112.0;
    std::mt19937 random(2026);
    for (const int amplitude : {30, 3000, 32767}) {
        std::uniform_int_distribution<int> sample(-amplitude, std::min(amplitude, 32767));
        for (int trial = 0; trial < 50; ++trial) {
            Block block;
            for (auto& s : block)
                s = static_cast<std::int16_t>(sample(random));
            const auto expected = Reference(block);
            const Spectrum m = Analyse(block);
            for (int k = 0; k < BinCount; ++k)
                ASSERT_NEAR(m[k], expected[k], Tolerance) << "amplitude " << amplitude << " bin " << k;
        }
    }
}

TEST_F(AnalyserTest, IsBitIdenticalToTheStepByStepAlgorithm)
{
    std::mt19937 random(99);
    std::vector<Block> blocks = {Constant(0), Constant(32767), Constant(-32768), Sine(32767, 127.5), Sine(32767, 16)};
    for (const int amplitude : {1, 300, 8000, 32767}) {
        std::uniform_int_distribution<int> sample(-amplitude, std::min(amplitude, 32767));
        for (int trial = 0; trial < 300; ++trial) {
            Block block;
            for (auto& s : block)
                s = static_cast<std::int16_t>(sample(random));
            blocks.push_back(block);
        }
    }
    std::uniform_int_distribution<int> extreme(0, 1); // full-scale square noise stresses saturation
    for (int trial = 0; trial < 300; ++trial) {
        Block block;
        for (auto& s : block)
            s = extreme(random) ? 32767 : -32768;
        blocks.push_back(block);
    }
    for (const Block& block : blocks)
        ASSERT_EQ(Analyse(block), reference::Analyse(analyser, block));
}

TEST(Analyser, SmallerSizesAreBitIdenticalToTheStepByStepAlgorithm)
{
    // Fewer points take the narrow stages by other routes: the transform of 4 points has only
    // stages within blocks, and 2 points only the last stage.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    for (const int size : {4, 8, 16, 32, 64, 128}) {
        SpectrumAnalyser analyser;
        ASSERT_EQ(InitAnalyser(analyser, size), 1);
        for (int trial = 0; trial < 50; ++trial) {
            Block block{};
            for (int j = 0; j < size; ++j)
                block[j] =
                    static_cast<std::int16_t>(trial % 2 ? sample(random) : (sample(random) > 0 ? 32767 : -32768));
            const Spectrum expected = reference::Analyse(analyser, block);
            Spectrum magnitudes{};
            AnalyseBlock(analyser, block.data(), magnitudes.data());
            for (int k = 0; k < size / 2; ++k)
                ASSERT_EQ(magnitudes[k], expected[k]) << "size " << size << " trial " << trial << " bin " << k;
            EXPECT_EQ(ReadPeak(analyser), *std::max_element(expected.begin(), expected.begin() + size / 2)) << size;
        }
        ReleaseAnalyser(analyser);
    }
}

TEST_F(AnalyserTest, FullScaleExtremesWindowWithoutWrapping)
{
    // 32767 and -32768 window to 32766 and -32767 at most; a wrap anywhere would show as a
    // spectrum far from the exact one.
    for (const Block& block : {Constant(32767), Constant(-32768), Sine(32767, 127.5), Sine(32767, 64)}) {
        const auto expected = Reference(block);
        const Spectrum m = Analyse(block);
        for (int k = 1; k < BinCount; ++k)
            EXPECT_NEAR(m[k], expected[k], 112.0 + expected[k] * 0.002) << k;
    }
    EXPECT_EQ((analyser.window[BlockSize / 2] * 32767) >> 15, 32766);
    EXPECT_EQ((analyser.window[BlockSize / 2] * -32768) >> 15, -32767);
}

TEST_F(AnalyserTest, SteadyOffsetNearFullScaleSaturatesBinZero)
{
    // Bin 0's last sum leaves 16 bits above about 92 % of full scale; it saturates at 32767,
    // so the bin reads 16 * 32767 rather than a wrapped, small value.
    const Spectrum m = Analyse(Constant(32000));
    EXPECT_EQ(m[0], 16 * 32767);
    EXPECT_NEAR(m[1], 7.36 * 32000, 7.36 * 32000 * 0.005);
}

TEST(Analyser, ReleaseIsHarmlessWhenNotInitialised)
{
    SpectrumAnalyser analyser;
    ReleaseAnalyser(analyser);
    ASSERT_EQ(InitAnalyser(analyser, BlockSize), 1);
    ReleaseAnalyser(analyser);
    ReleaseAnalyser(analyser);
    EXPECT_EQ(analyser.size, 0);
    EXPECT_EQ(analyser.bitReverse, nullptr);
    EXPECT_EQ(analyser.twiddles, nullptr);
    EXPECT_EQ(analyser.window, nullptr);
    EXPECT_FALSE(analyser.lock.exists());
}

TEST(Analyser, AllocationFailureLeavesNothingBehind)
{
    for (int failAt = 0; failAt < 3; ++failAt) {
        FailingAllocator allocator(failAt);
        AllocatorScope scope(allocator);
        SpectrumAnalyser analyser;
        EXPECT_EQ(InitAnalyser(analyser, BlockSize), 0) << failAt;
        EXPECT_EQ(allocator.held(), 0) << failAt;
        EXPECT_EQ(analyser.size, 0);
        EXPECT_FALSE(analyser.lock.exists());
        EXPECT_EQ(analyser.bitReverse, nullptr);
        EXPECT_EQ(analyser.window, nullptr);
    }
}

TEST(Analyser, PeakOutlivesReleaseAndInit)
{
    SpectrumAnalyser analyser;
    ASSERT_EQ(InitAnalyser(analyser, BlockSize), 1);
    Block block = Sine(5000, 20);
    Spectrum m{};
    AnalyseBlock(analyser, block.data(), m.data());
    const std::int32_t peak = ReadPeak(analyser);
    EXPECT_EQ(peak, *std::max_element(m.begin(), m.end()));
    ReleaseAnalyser(analyser);
    ASSERT_EQ(InitAnalyser(analyser, BlockSize), 1);
    EXPECT_EQ(ReadPeak(analyser), peak);
    ReleaseAnalyser(analyser);
}
