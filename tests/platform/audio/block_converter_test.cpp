// The block converter's length: whatever the rate and the stages it takes (half-band filters,
// the polyphase resampler, both), N frames give one sample for each moment of the capture rate
// within them, ceil(N * 11025 / rate), handed out in blocks of 256 and a last shorter one. And
// its band, whatever stages a rate takes: the tones come out unchanged and undelayed, and what
// would fold onto them is taken out.
#include "platform/audio/recording/block_converter.h"

#include "support/sine_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using platform::BlockConverter;

namespace {

// `frames` frames of silence, as 16-bit mono, read in pieces of any size asked for.
class SilentSource final : public platform::FrameSource {
public:
    SilentSource(std::uint32_t rate, std::uint64_t frames) : rate_(rate), left_(frames) {}

    const std::string& name() const override { return name_; }
    std::uint32_t channels() const override { return 1; }
    std::uint32_t rate() const override { return rate_; }
    const std::string& error() const override { return name_; }
    bool holdsShorts() const override { return true; }
    bool waitsForInput() const override { return false; }
    std::int64_t read(float* frames, std::int64_t maxFrames) override
    {
        return take(maxFrames, [&](std::size_t i) { frames[i] = 0.0f; });
    }
    std::int64_t readShorts(std::int16_t* frames, std::int64_t maxFrames) override
    {
        return take(maxFrames, [&](std::size_t i) { frames[i] = 0; });
    }

private:
    template <typename Clear> std::int64_t take(std::int64_t maxFrames, Clear clear)
    {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(left_, static_cast<std::uint64_t>(maxFrames)));
        for (std::size_t i = 0; i < count; ++i)
            clear(i);
        left_ -= count;
        return static_cast<std::int64_t>(count);
    }

    std::string name_ = "silence";
    std::uint32_t rate_;
    std::uint64_t left_;
};

TEST(BlockConverter, GivesOneSampleForEachMomentOfTheCaptureRateWithinTheInput)
{
    // 80640 Hz is halved twice to 20160 Hz, then resampled by 35/64; 96000 Hz is halved three
    // times; 8000 Hz is resampled alone; 44100 Hz only halved.
    for (const std::uint32_t rate : {8000u, 44100u, 48000u, 80640u, 96000u}) {
        for (const std::uint64_t frames : {1u, 2u, 5u, 255u, 1001u, 12347u, 100003u}) {
            std::string error;
            const std::unique_ptr<BlockConverter> converter =
                BlockConverter::create(std::make_unique<SilentSource>(rate, frames), std::nullopt, error);
            ASSERT_NE(converter, nullptr) << error;
            std::uint64_t samples = 0;
            const std::int16_t* block = nullptr;
            std::size_t count = 0;
            while (converter->next(block, count) == BlockConverter::Status::Block)
                samples += count;
            EXPECT_EQ(samples, (frames * 11025 + rate - 1) / rate) << rate << " Hz, " << frames << " frames";
        }
    }
}

// Float samples of frames of `channels` channels, read in pieces of any size asked for.
class SampleSource final : public platform::FrameSource {
public:
    SampleSource(std::uint32_t rate, std::vector<float> samples, std::uint32_t channels = 1)
        : rate_(rate), channels_(channels), samples_(std::move(samples))
    {
    }

    const std::string& name() const override { return name_; }
    std::uint32_t channels() const override { return channels_; }
    std::uint32_t rate() const override { return rate_; }
    const std::string& error() const override { return name_; }
    bool holdsShorts() const override { return false; }
    bool waitsForInput() const override { return false; }
    std::int64_t read(float* frames, std::int64_t maxFrames) override
    {
        const std::size_t count = std::min((samples_.size() - at_) / channels_, static_cast<std::size_t>(maxFrames));
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(at_), count * channels_, frames);
        at_ += count * channels_;
        return static_cast<std::int64_t>(count);
    }
    std::int64_t readShorts(std::int16_t*, std::int64_t) override { return -1; }

private:
    std::string name_ = "samples";
    std::uint32_t rate_;
    std::uint32_t channels_;
    std::vector<float> samples_;
    std::size_t at_ = 0;
};

// 16-bit frames of two channels: i on the left and -i on the right of frame i.
class CountingStereoSource final : public platform::FrameSource {
public:
    explicit CountingStereoSource(std::int16_t frames) : frames_(frames) {}

    const std::string& name() const override { return name_; }
    std::uint32_t channels() const override { return 2; }
    std::uint32_t rate() const override { return 11025; }
    const std::string& error() const override { return name_; }
    bool holdsShorts() const override { return true; }
    bool waitsForInput() const override { return false; }
    std::int64_t read(float*, std::int64_t) override { return -1; }
    std::int64_t readShorts(std::int16_t* frames, std::int64_t maxFrames) override
    {
        std::int64_t count = 0;
        for (; count < maxFrames && at_ < frames_; ++count, ++at_) {
            frames[2 * count] = at_;
            frames[2 * count + 1] = static_cast<std::int16_t>(-at_);
        }
        return count;
    }

private:
    std::string name_ = "counting";
    std::int16_t frames_;
    std::int16_t at_ = 0;
};

// All that the converter makes of `samples` (frames of `channels`, of which it takes `channel`
// or the mean), full scale 1.0.
std::vector<float> Convert(std::uint32_t rate, std::vector<float> samples, std::uint32_t channels = 1,
                           std::optional<std::uint32_t> channel = std::nullopt)
{
    std::string error;
    const std::unique_ptr<BlockConverter> converter =
        BlockConverter::create(std::make_unique<SampleSource>(rate, std::move(samples), channels), channel, error);
    EXPECT_NE(converter, nullptr) << error;
    std::vector<float> out;
    const std::int16_t* block = nullptr;
    std::size_t count = 0;
    while (converter && converter->next(block, count) == BlockConverter::Status::Block)
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(static_cast<float>(block[i]) / 32768.0f);
    return out;
}

// A station's channel alone, whatever the others carry; without a channel, their mean.
TEST(BlockConverter, TakesOneChannelAloneOrMixesThemAll)
{
    const std::vector<float> frame = {0.25f, -0.5f, 0.125f};
    std::vector<float> samples;
    for (int i = 0; i < 1000; ++i)
        samples.insert(samples.end(), frame.begin(), frame.end());
    for (const std::uint32_t rate : {11025u, 44100u}) {
        SCOPED_TRACE(rate);
        for (std::uint32_t channel = 0; channel < 3; ++channel) {
            const std::vector<float> out = Convert(rate, samples, 3, channel);
            ASSERT_FALSE(out.empty());
            EXPECT_NEAR(out[out.size() / 2], frame[channel], 1e-3) << "channel " << channel;
        }
        const std::vector<float> mixed = Convert(rate, samples, 3);
        ASSERT_FALSE(mixed.empty());
        EXPECT_NEAR(mixed[mixed.size() / 2], (0.25 - 0.5 + 0.125) / 3, 1e-3);
    }
    std::string error;
    EXPECT_EQ(BlockConverter::create(std::make_unique<SampleSource>(11025, samples, 3), 3, error), nullptr);
    EXPECT_EQ(error, "Cannot take channel 4 of samples: it has 3");
}

// 16-bit at the capture rate: a channel's samples come through as they are, sample for sample.
TEST(BlockConverter, PassesOneChannelOf16BitAudioAtTheCaptureRateThroughUnchanged)
{
    constexpr std::int16_t Frames = 1000; // three blocks and a part
    for (const std::uint32_t channel : {0u, 1u}) {
        std::string error;
        const std::unique_ptr<BlockConverter> converter =
            BlockConverter::create(std::make_unique<CountingStereoSource>(Frames), channel, error);
        ASSERT_NE(converter, nullptr) << error;
        std::vector<std::int16_t> out;
        const std::int16_t* block = nullptr;
        std::size_t count = 0;
        while (converter->next(block, count) == BlockConverter::Status::Block)
            out.insert(out.end(), block, block + count);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(Frames)) << "channel " << channel;
        for (std::int16_t i = 0; i < Frames; ++i)
            ASSERT_EQ(out[static_cast<std::size_t>(i)], channel == 0 ? i : -i)
                << "channel " << channel << ", frame " << i;
    }
}

struct RateBand {
    std::uint32_t rate;
    std::vector<double> stopped; // Hz: would fold onto the tones
};

void PrintTo(const RateBand& band, std::ostream* out) { *out << band.rate << " Hz"; }

class ConverterBands : public testing::TestWithParam<RateBand> {};

TEST_P(ConverterBands, KeepTheTonesUndelayedAndTakeOutWhatWouldFoldOntoThem)
{
    const RateBand band = GetParam();
    const std::size_t length = band.rate / 2, edge = 500; // outputs this far from either end are settled
    for (const double hz : {697.0, 852.0, 941.0, 1209.0, 1477.0, 1633.0, 3000.0}) {
        // Within 0.01 dB and in phase, less the rounding to 16 bits.
        const std::vector<float> out = Convert(band.rate, Sine(hz, band.rate, length));
        EXPECT_LT(WorstDeviationFromSine(out, hz, 11025, edge), 0.5 * 1e-3) << hz << " Hz";
    }
    for (const double hz : band.stopped)
        EXPECT_LT(PeakDb(Convert(band.rate, Sine(hz, band.rate, length)), edge), -75.0) << hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(
    Rates, ConverterBands,
    testing::Values(
        // Resampled alone: up from 8000 Hz, down from 16000 Hz, where nothing folds onto the tones.
        RateBand{8000, {}}, RateBand{16000, {}},
        // Halved, then resampled: 23000 Hz folds onto 1000 Hz at the first halving, 11000 and
        // 13000 Hz onto 1000 Hz at the second; 47000 Hz, at 96000 Hz, at the first of three.
        RateBand{48000, {11000, 13000, 23000}}, RateBand{96000, {47000}},
        // Only halved: 22050 Hz and 44100 Hz keep their wider band.
        RateBand{22050, {10000}}, RateBand{44100, {21000, 10000}}),
    [](const testing::TestParamInfo<RateBand>& band) { return std::to_string(band.param.rate) + "Hz"; });

} // namespace
