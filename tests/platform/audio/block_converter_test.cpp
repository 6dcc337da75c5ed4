// The block converter's length: whatever the rate and the stages it takes (half-band filters,
// the polyphase resampler, both), N frames give one sample for each moment of the capture rate
// within them, ceil(N * 11025 / rate), handed out in blocks of 256 and a last shorter one.
#include "platform/audio/recording/block_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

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
                BlockConverter::create(std::make_unique<SilentSource>(rate, frames), error);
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

} // namespace
