#include "platform/audio/recording/block_converter.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr std::size_t ReadFrames = 1024;

// A float recording may hold NaN, which no sample value stands for: it is taken as silence.
std::int16_t ToSample(float value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<std::int16_t>(std::lround(std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
}

} // namespace

BlockConverter::BlockConverter(std::unique_ptr<FrameSource> source) : source_(std::move(source)) {}

BlockConverter::~BlockConverter() = default;

std::unique_ptr<BlockConverter> BlockConverter::create(std::unique_ptr<FrameSource> source, std::string& error)
{
    std::unique_ptr<BlockConverter> converter(new BlockConverter(std::move(source)));
    FrameSource& input = *converter->source_;
    const double ratio = static_cast<double>(CaptureRate) / input.rate();
    if (input.rate() != CaptureRate) {
        std::string why;
        converter->resampler_ = CreateResampler(input.rate(), CaptureRate, why);
        if (!converter->resampler_) {
            error = InputMessage("Cannot resample", input.name(), ": " + why);
            return nullptr;
        }
    }
    converter->frames_.resize(ReadFrames * input.channels());
    converter->mono_.resize(ReadFrames);
    converter->resampled_.resize(static_cast<std::size_t>(std::ceil(ReadFrames * ratio)) + CaptureBlockSamples);
    converter->pending_.reserve(2 * (converter->resampled_.size() + CaptureBlockSamples));
    converter->block_.resize(CaptureBlockSamples);
    return converter;
}

void BlockConverter::append(const float* mono, std::size_t count)
{
    if (pendingStart_ > 0) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingStart_));
        pendingStart_ = 0;
    }
    for (std::size_t i = 0; i < count; ++i)
        pending_.push_back(ToSample(mono[i]));
}

BlockConverter::Status BlockConverter::refill()
{
    const std::uint32_t channels = source_->channels();
    const std::int64_t got = source_->read(frames_.data(), static_cast<std::int64_t>(ReadFrames));
    if (got == FrameSource::NotYet)
        return Status::NotYet;
    if (got < 0) {
        error_ = source_->error();
        return Status::Failed;
    }
    const auto frames = static_cast<std::size_t>(got);
    framesRead_ += frames;
    inputDone_ = frames == 0;
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (std::uint32_t c = 0; c < channels; ++c)
            sum += frames_[i * channels + c];
        mono_[i] = sum / static_cast<float>(channels);
    }
    if (!resampler_) {
        append(mono_.data(), frames);
        return Status::Block;
    }
    // At the end a null input drains what the resampler still holds.
    const float* in = inputDone_ ? nullptr : mono_.data();
    std::size_t left = frames;
    do {
        std::size_t used = 0, made = 0;
        if (std::string why; !resampler_->process(in, left, used, resampled_.data(), resampled_.size(), made, why)) {
            error_ = InputMessage("Cannot resample", source_->name(), ": " + why);
            return Status::Failed;
        }
        append(resampled_.data(), made);
        if (in)
            in += used;
        left -= used;
        if (inputDone_ && made == 0)
            break;
    } while (left > 0 || inputDone_);
    return Status::Block;
}

BlockConverter::Status BlockConverter::next(const std::int16_t*& samples, std::size_t& count)
{
    while (pending_.size() - pendingStart_ < CaptureBlockSamples && !inputDone_) {
        const Status status = refill();
        if (status != Status::Block)
            return status;
    }
    if (framesRead_ == 0) {
        error_ = InputMessage("Input", source_->name(), " holds no audio");
        return Status::Failed;
    }
    count = std::min(CaptureBlockSamples, pending_.size() - pendingStart_);
    if (count == 0)
        return Status::End;
    std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(pendingStart_), count, block_.begin());
    pendingStart_ += count;
    samples = block_.data();
    return Status::Block;
}

} // namespace platform
