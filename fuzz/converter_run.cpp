#include "converter_run.h"

#include "fuzz_check.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

using platform::BlockConverter;
using platform::CaptureBlockSamples;
using platform::CaptureRate;
using platform::FrameSource;

namespace {

// Every input here is complete before it is read, so a NotYet can only be a stream's odd last
// byte waiting for its other half.
constexpr int MaxWaitsInARow = 2;

// Passes a source through, counting its frames, checking that no read exceeds what was asked
// and, at the capture rate, keeping the 16-bit mono sample each frame must become.
class WatchedSource final : public FrameSource {
public:
    explicit WatchedSource(std::unique_ptr<FrameSource> source) : source_(std::move(source)) {}

    const std::string& name() const override { return source_->name(); }
    std::uint32_t channels() const override { return source_->channels(); }
    std::uint32_t rate() const override { return source_->rate(); }
    const std::string& error() const override { return source_->error(); }

    std::int64_t read(float* frames, std::int64_t maxFrames) override
    {
        const std::int64_t got = source_->read(frames, maxFrames);
        if (counted(got, maxFrames) && rate() == CaptureRate)
            keepExpected(frames, static_cast<std::size_t>(got));
        return got;
    }

    bool waitsForInput() const override { return source_->waitsForInput(); }
    bool holdsShorts() const override { return source_->holdsShorts(); }

    std::int64_t readShorts(std::int16_t* frames, std::int64_t maxFrames) override
    {
        const std::int64_t got = source_->readShorts(frames, maxFrames);
        if (counted(got, maxFrames) && rate() == CaptureRate) {
            // The samples as a float read would give them, full scale 1.0, for the same mean.
            std::vector<float> asFloats(static_cast<std::size_t>(got) * channels());
            std::transform(frames, frames + asFloats.size(), asFloats.begin(),
                           [](std::int16_t sample) { return static_cast<float>(sample) / 32768.0f; });
            keepExpected(asFloats.data(), static_cast<std::size_t>(got));
        }
        return got;
    }

    std::uint64_t frames() const { return frames_; }
    std::deque<std::int16_t>& expected() { return expected_; }

private:
    // Checks what a read returned and counts its frames; true when it brought any.
    bool counted(std::int64_t got, std::int64_t maxFrames)
    {
        Require(got <= maxFrames && got >= FrameSource::NotYet, "a read returns at most the frames asked for");
        if (got <= 0)
            return false;
        frames_ += static_cast<std::uint64_t>(got);
        return true;
    }

    void keepExpected(const float* frames, std::size_t count)
    {
        const std::uint32_t channelCount = channels();
        for (std::size_t i = 0; i < count; ++i) {
            float sum = 0.0f;
            for (std::uint32_t c = 0; c < channelCount; ++c)
                sum += frames[i * channelCount + c];
            const float mean = sum / static_cast<float>(channelCount);
            expected_.push_back(
                static_cast<std::int16_t>(std::lround(std::clamp(mean * 32768.0f, -32768.0f, 32767.0f))));
        }
    }

    std::unique_ptr<FrameSource> source_;
    std::uint64_t frames_ = 0;
    std::deque<std::int16_t> expected_;
};

void CheckBlock(const std::int16_t* samples, std::size_t count, std::deque<std::int16_t>& expected, bool atCaptureRate)
{
    Require(count >= 1 && count <= CaptureBlockSamples, "a block holds 1 to 256 samples");
    if (!atCaptureRate)
        return;
    Require(expected.size() >= count, "no more samples come out than frames went in");
    Require(std::equal(samples, samples + count, expected.begin()), "each sample is the mean of its frame's channels");
    expected.erase(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(count));
}

void CheckLength(const ConverterRun& run, std::uint32_t rate)
{
    Require(run.framesIn > 0, "an input that ended with audio delivered some");
    if (rate == CaptureRate) {
        Require(run.samplesOut == run.framesIn, "without resampling every frame gives one sample");
        return;
    }
    const double expected = static_cast<double>(run.framesIn) * CaptureRate / rate;
    Require(std::abs(static_cast<double>(run.samplesOut) - expected) <= 1.0 + expected * 1e-6,
            "the resampled length follows the rate");
}

} // namespace

ConverterRun RunConverter(std::unique_ptr<FrameSource> source, std::uint64_t maxFrames)
{
    const std::uint32_t rate = source->rate();
    const std::string quotedName = "\"" + source->name() + "\"";
    auto watched = std::make_unique<WatchedSource>(std::move(source));
    WatchedSource& input = *watched;
    std::string error;
    const std::unique_ptr<BlockConverter> converter = BlockConverter::create(std::move(watched), std::nullopt, error);
    ConverterRun run;
    if (!converter) {
        Require(error.find(quotedName) != std::string::npos, "a converter that cannot be made says for which input");
        return run;
    }
    bool shortBlockSeen = false;
    int waits = 0; // in a row
    while (input.frames() < maxFrames) {
        const std::int16_t* samples = nullptr;
        std::size_t count = 0;
        run.status = converter->next(samples, count);
        run.framesIn = input.frames();
        waits = run.status == BlockConverter::Status::NotYet ? waits + 1 : 0;
        Require(waits <= MaxWaitsInARow, "an input that is all there does not keep its reader waiting");
        if (run.status == BlockConverter::Status::NotYet)
            continue;
        if (run.status != BlockConverter::Status::Block)
            break;
        Require(!shortBlockSeen, "only the last block is short");
        CheckBlock(samples, count, input.expected(), rate == CaptureRate);
        shortBlockSeen = count < CaptureBlockSamples;
        run.samplesOut += count;
    }
    if (run.status == BlockConverter::Status::End) {
        CheckLength(run, rate);
        const std::int16_t* samples = nullptr;
        std::size_t count = 0;
        Require(converter->next(samples, count) == BlockConverter::Status::End, "the end stays the end");
    }
    if (run.status == BlockConverter::Status::Failed)
        Require(converter->error().find(quotedName) != std::string::npos, "a failure names the input");
    return run;
}
