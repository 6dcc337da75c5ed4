#include "analysis/block_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A block of 256 samples holding eight whole cycles of a sine of the given amplitude, so that
// its mean square is the sine's own (amplitude² / 2) and one sample falls on each crest.
std::vector<std::int16_t> SineBlock(double amplitude)
{
    std::vector<std::int16_t> block(256);
    for (std::size_t n = 0; n < block.size(); ++n)
        block[n] = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2.0 * std::numbers::pi * 8.0 * static_cast<double>(n) / 256.0)));
    return block;
}

TEST(BlockLevel, PeakAndRmsInDbfsOfKnownBlocks)
{
    const struct {
        const char* what;
        std::vector<std::int16_t> block;
        std::int32_t peak;
        double peakDbfs;
        double rmsDbfs;
    } cases[] = {
        {"a full-scale sine", SineBlock(32767), 32767, -0.0003, -3.0106},
        {"a sine 20 dB down", SineBlock(3276.8), 3277, -19.9999, -23.0103},
        {"a sine 60 dB down", SineBlock(32.768), 33, -59.9387, -63.0504},
        {"a block held at the negative end", std::vector<std::int16_t>(256, -32768), 32768, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        const BlockLevelReading level = analysis::MeasureBlockLevel(c.block.data(), c.block.size());
        EXPECT_EQ(level.peak, c.peak) << c.what;
        EXPECT_NEAR(analysis::PeakDbfs(level.peak), c.peakDbfs, 0.001) << c.what;
        EXPECT_NEAR(analysis::RmsDbfs(level.meanSquare), c.rmsDbfs, 0.02) << c.what;
    }
}

TEST(BlockLevel, SilenceIsMinusInfinity)
{
    const std::vector<std::int16_t> silence(256, 0);
    const BlockLevelReading level = analysis::MeasureBlockLevel(silence.data(), silence.size());
    EXPECT_EQ(level.peak, 0);
    EXPECT_EQ(level.meanSquare, 0.0);
    EXPECT_TRUE(std::isinf(analysis::PeakDbfs(level.peak)) && analysis::PeakDbfs(level.peak) < 0);
    EXPECT_TRUE(std::isinf(analysis::RmsDbfs(level.meanSquare)) && analysis::RmsDbfs(level.meanSquare) < 0);
}

} // namespace
