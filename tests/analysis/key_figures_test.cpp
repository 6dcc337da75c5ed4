#include "analysis/key_figures.h"

#include "analysis/spectrum_analyser.h"
#include "analysis/tone_detector.h"
#include "context/decoder_context.h"
#include "tonegen/tone_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

using namespace analysis;

namespace {

constexpr double Rate = 11025.0;

struct Tone {
    double hz;
    double dbfs;  // against a full-scale sine, peak 32768
    double phase; // radians
};

class KeyFiguresTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(InitAnalyser(analyser, BlockSize), 1); }
    void TearDown() override { ReleaseAnalyser(analyser); }

    // The figures of one block holding the two tones and white noise of the given RMS.
    KeyFigures Measure(const Tone& low, const Tone& high, std::int32_t row, std::int32_t column, double noiseRms = 0,
                       std::uint32_t seed = 1)
    {
        const double pi = std::acos(-1.0);
        std::mt19937 random(seed);
        std::normal_distribution<double> noise(0.0, noiseRms);
        std::int16_t block[BlockSize];
        for (std::int32_t n = 0; n < BlockSize; ++n) {
            double value = noiseRms > 0 ? noise(random) : 0.0;
            for (const Tone& tone : {low, high})
                value +=
                    32768.0 * std::pow(10.0, tone.dbfs / 20.0) * std::sin(2 * pi * tone.hz * n / Rate + tone.phase);
            block[n] = static_cast<std::int16_t>(std::lround(value));
        }
        std::int32_t magnitudes[BinCount];
        AnalyseBlock(analyser, block, magnitudes);
        return MeasureKeyFigures(magnitudes, row, column);
    }

    SpectrumAnalyser analyser;
};

} // namespace

// Every tone reads its level wherever it falls between two bin centres: on its nominal
// frequency (from 0.02 to 0.29 of a bin off a centre) and moved by a quarter, a half and
// four tenths of a bin either way, in any phase; the twist is the column tone over the row tone.
TEST_F(KeyFiguresTest, EachToneReadsItsLevelWhereverItFallsBetweenTheBins)
{
    const double binHz = Rate / BlockSize;
    const struct {
        double lowDbfs, highDbfs;
    } levels[] = {{-10, -10}, {-20, -14}, {-4, -10}, {-36, -36}};
    for (std::int32_t j = 0; j < 4; ++j)
        for (const double shift : {0.0, 0.25, 0.5, -0.4, -0.5})
            for (const double phase : {0.0, 1.3})
                for (const auto& level : levels) {
                    SCOPED_TRACE("row " + std::to_string(j) + " column " + std::to_string(3 - j) + ", "
                                 + std::to_string(shift) + " bin off, " + std::to_string(level.lowDbfs) + " and "
                                 + std::to_string(level.highDbfs) + " dBFS");
                    const Tone low{tonegen::RowFrequencies[j] + shift * binHz, level.lowDbfs, phase};
                    const Tone high{tonegen::ColumnFrequencies[3 - j] - shift * binHz, level.highDbfs, 2 * phase};
                    const KeyFigures figures = Measure(low, high, j, 3 - j);
                    EXPECT_NEAR(figures.lowDbfs, level.lowDbfs, 0.05);
                    EXPECT_NEAR(figures.highDbfs, level.highDbfs, 0.05);
                    EXPECT_NEAR(figures.twistDb, level.highDbfs - level.lowDbfs, 0.05);
                    EXPECT_DOUBLE_EQ(figures.twistDb, figures.highDbfs - figures.lowDbfs);
                }
}

// White noise of RMS sigma puts sigma^2 / 128 of its power in each bin: the 25 bins of the
// band hold 25/128 of it. Averaged over blocks, the ratio reads the tones' power over that,
// and the levels (their powers averaged) stay those of the tones alone.
TEST_F(KeyFiguresTest, TheSignalToNoiseRatioIsTheTonesOverTheNoiseInTheBand)
{
    const Tone low{770, -24, 0.4}, high{1477, -24, 2.0}; // the noise's peaks far from full scale
    const double tonePower = 2 * std::pow(32768.0 * std::pow(10.0, -24 / 20.0), 2) / 2;
    for (const double bandSnrDb : {6.0, 15.0, 25.0}) {
        const double noiseRms = std::sqrt(tonePower / std::pow(10.0, bandSnrDb / 10) * 128.0 / 25.0);
        double snr = 0, lowPower = 0;
        constexpr int Blocks = 200;
        for (int b = 0; b < Blocks; ++b) {
            const KeyFigures figures = Measure(low, high, 1, 2, noiseRms, static_cast<std::uint32_t>(b + 1));
            snr += figures.snrDb / Blocks;
            lowPower += std::pow(10.0, figures.lowDbfs / 10) / Blocks;
        }
        EXPECT_NEAR(snr, bandSnrDb, 1.0) << bandSnrDb;
        EXPECT_NEAR(10 * std::log10(lowPower), -24, 0.2) << bandSnrDb;
    }
}
