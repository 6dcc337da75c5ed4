// The DTMF synthesizer: frame text, key order through the line code, timing, the tone pairs
// in the spectrum, level, twist, noise, frequency deviation and offset.
#include "tonegen/tone_generator.h"

#include "support/tone_signals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using tonegen::ToneOptions;

TEST(FrameText, AcceptsHexFramesAndRefusesAnythingElse)
{
    struct Case {
        const char* text;
        std::int32_t valid;
        std::int32_t frames;
    };
    for (const Case& c :
         {Case{"0A2D96", 1, 1}, Case{"0a2d96", 1, 1}, Case{" 00 ,FF\n12\t", 1, 3}, Case{"", 0, 0}, Case{"  ", 0, 0},
          Case{"ABC", 0, 0}, Case{"0G", 0, 0}, Case{"12 3", 0, 0}, Case{"1-2", 0, 0}}) {
        std::int32_t frames = -1;
        EXPECT_EQ(tonegen::CountFrames(c.text, &frames), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(frames, c.frames) << c.text;
        }
    }
    std::int32_t frames = 0;
    EXPECT_EQ(tonegen::CountFrames(nullptr, &frames), 0);
}

TEST(KeyFrequencies, FollowTheKeypadLayout)
{
    const char* layout = "123A456B789C*0#D";
    for (int i = 0; i < 16; ++i) {
        double row = 0, column = 0;
        ASSERT_EQ(tonegen::KeyFrequencies(layout[i], &row, &column), 1);
        EXPECT_EQ(row, tonegen::RowFrequencies[i / 4]);
        EXPECT_EQ(column, tonegen::ColumnFrequencies[i % 4]);
    }
    double row = 0, column = 0;
    EXPECT_EQ(tonegen::KeyFrequencies('E', &row, &column), 0);
}

TEST(ToneOptions, RefusesWhatCannotBeSynthesized)
{
    auto with = [](auto change) {
        ToneOptions options;
        change(options);
        return tonegen::ValidateToneOptions(options);
    };
    EXPECT_EQ(with([](ToneOptions&) {}), 1);
    EXPECT_EQ(with([](ToneOptions& o) { o.sampleRate = 3999; }), 0);
    EXPECT_EQ(with([](ToneOptions& o) { o.sampleRate = 0; }), 0);
    EXPECT_EQ(with([](ToneOptions& o) { o.toneMs = 0; }), 0);
    EXPECT_EQ(with([](ToneOptions& o) { o.pauseMs = -1; }), 0);
    EXPECT_EQ(with([](ToneOptions& o) { o.frameGapMs = -1; }), 0);
    EXPECT_EQ(with([](ToneOptions& o) { o.frequencyOffsetHz = -700; }), 0);
    EXPECT_EQ(with([](ToneOptions& o) {
                  o.sampleRate = 4000;
                  o.frequencyOffsetHz = 400;
              }),
              0);
    EXPECT_EQ(with([](ToneOptions& o) { o.snrDb = std::nan(""); }), 0);
    EXPECT_EQ(with([](ToneOptions& o) { o.deviationPercent = std::nan(""); }), 0);
    EXPECT_EQ(with([](ToneOptions& o) { o.deviationPercent = -100; }), 0);
    EXPECT_EQ(with([](ToneOptions& o) { o.deviationPercent = 240; }), 0);
    EXPECT_EQ(with([](ToneOptions& o) { o.deviationPercent = 230; }), 1);
    tonegen::ToneGenerator generator;
    ToneOptions bad;
    bad.toneMs = 0;
    EXPECT_EQ(tonegen::InitToneGenerator(generator, bad, "00"), 0);
    EXPECT_EQ(tonegen::InitToneGenerator(generator, ToneOptions{}, "0"), 0);
    EXPECT_EQ(tonegen::ToneSampleCount(bad, "00"), -1);
}

TEST(ToneGenerator, SendsEachByteLowNibbleFirstAfterTheFrameGap)
{
    ToneOptions options;
    options.frameGapMs = 500;
    const std::vector<std::int16_t> samples = MakeTones(options, "0A2D96 EF");
    EXPECT_EQ(static_cast<std::int64_t>(samples.size()), tonegen::ToneSampleCount(options, "0A2D96 EF"));
    EXPECT_EQ(samples.size(), std::size_t{2 * 5512 + 8 * (1102 + 1102)});
    EXPECT_EQ(KeysInBlocks(samples), "0A2D96*#");
    // The gap before the first frame is silent.
    for (std::size_t i = 0; i < 5512; ++i)
        ASSERT_EQ(samples[i], 0) << i;
}

TEST(ToneGenerator, KeysSurviveNoiseTwistOtherRatesAndDefaults)
{
    struct Case {
        int rate;
        double snr;
        double twist;
    };
    for (const Case& c : {Case{11025, 15, 0}, Case{11025, 20, 4}, Case{11025, 20, -4}}) {
        ToneOptions options;
        options.sampleRate = c.rate;
        options.frameGapMs = 200;
        options.addNoise = 1;
        options.snrDb = c.snr;
        options.twistDb = c.twist;
        EXPECT_EQ(KeysInBlocks(MakeTones(options, "0123456789ABCDEF")), "0123456789ABCD*#")
            << c.rate << " " << c.snr << " " << c.twist;
    }
}

double Rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(ToneGenerator, LevelTwistAndNoiseHaveTheirSizes)
{
    ToneOptions options;
    options.frameGapMs = 1000;
    options.toneMs = 1000;
    options.levelDbfs = -6.0;
    options.twistDb = 6.0;
    std::vector<std::int16_t> clean = MakeTones(options, "11"); // key "1": 697 + 1209 Hz
    const std::size_t toneStart = 11025;
    std::int16_t peak = 0;
    for (std::size_t i = toneStart; i < toneStart + 11025; ++i)
        peak = std::max<std::int16_t>(peak, static_cast<std::int16_t>(std::abs(clean[i])));
    EXPECT_NEAR(peak, 32767 * std::pow(10.0, -6.0 / 20), 300);
    // The high tone is twice the low one: tone power = (a^2 + 4a^2) / 2 with 3a the peak.
    const double a = 32767 * std::pow(10.0, -6.0 / 20) / 3;
    EXPECT_NEAR(Rms(clean, toneStart, toneStart + 11025), std::sqrt(5 * a * a / 2), 50);

    options.addNoise = 1;
    options.snrDb = 10.0;
    const std::vector<std::int16_t> noisy = MakeTones(options, "11");
    const double noiseRms = Rms(noisy, 0, 11025); // the gap holds only noise
    EXPECT_NEAR(20 * std::log10(std::sqrt(5 * a * a / 2) / noiseRms), 10.0, 0.3);
    EXPECT_EQ(noisy, MakeTones(options, "11")); // the same seed makes the same noise
    options.seed = 2;
    EXPECT_NE(noisy, MakeTones(options, "11"));
}

// The magnitudes of a block from the middle of a long key "1" (697 + 1209 Hz).
std::array<std::int32_t, analysis::BinCount> KeyOneSpectrum(ToneOptions options)
{
    options.frameGapMs = 0;
    options.toneMs = 1000;
    const std::vector<std::int16_t> samples = MakeTones(options, "11");
    analysis::SpectrumAnalyser analyser;
    analysis::InitAnalyser(analyser, analysis::BlockSize);
    std::int16_t block[analysis::BlockSize];
    std::copy_n(samples.begin() + 1024, analysis::BlockSize, block);
    std::array<std::int32_t, analysis::BinCount> m{};
    analysis::AnalyseBlock(analyser, block, m.data());
    analysis::ReleaseAnalyser(analyser);
    return m;
}

TEST(ToneGenerator, FrequencyOffsetMovesEveryTone)
{
    ToneOptions options;
    options.frequencyOffsetHz = 120.0; // about three bins: 697 Hz lands near 817 Hz
    const auto m = KeyOneSpectrum(options);
    EXPECT_GT(m[19], 4 * m[16]); // 817 Hz, not 697 Hz
    EXPECT_GT(m[31], 4 * m[28]); // 1329 Hz, not 1209 Hz
}

TEST(ToneGenerator, DeviationScalesEveryToneBeforeTheOffset)
{
    ToneOptions options;
    options.deviationPercent = 20.0;
    auto m = KeyOneSpectrum(options);
    EXPECT_GT(m[19], 4 * m[16]); // 836 Hz
    EXPECT_GT(m[34], 4 * m[31]); // 1451 Hz: the high tone moves further than an offset moves it
    options.frequencyOffsetHz = -140.0;
    m = KeyOneSpectrum(options);
    EXPECT_GT(m[16], 4 * m[19]); // 696 Hz
    EXPECT_GT(m[31], 4 * m[28]); // 1311 Hz
}

TEST(ToneGenerator, ProducesInPiecesOfAnySize)
{
    ToneOptions options;
    options.frameGapMs = 50;
    options.addNoise = 1;
    const std::vector<std::int16_t> whole = MakeTones(options, "5A 3C");
    tonegen::ToneGenerator generator;
    ASSERT_EQ(tonegen::InitToneGenerator(generator, options, "5A 3C"), 1);
    std::vector<std::int16_t> pieces;
    std::int16_t chunk[7];
    for (std::int32_t size = 1; const std::int32_t n = tonegen::GenerateTones(generator, chunk, size);
         size = size % 7 + 1)
        pieces.insert(pieces.end(), chunk, chunk + n);
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(tonegen::GenerateTones(generator, chunk, 7), 0);
}

} // namespace
