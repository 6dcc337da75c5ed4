#include "platform/audio/recording/block_converter.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr std::size_t ReadFrames = 1024;

// The band the halvings keep flat: nearly all that 11025 Hz can carry, as the resampler keeps it.
constexpr double KeptHz = 5000.0;

// A halving to `outputRate` keeps the kept band, and more where a later halving follows: what
// it lets fold back then lands above what that halving keeps, which takes it out.
double HalvingPassband(std::uint32_t outputRate) { return std::max(KeptHz, outputRate / 2.0 - KeptHz); }

// A float recording may hold NaN, which no sample value stands for: it is taken as silence.
// Halves are rounded away from zero; the sum is exact in double, so this is lround without
// the call.
std::int16_t ToSample(float value)
{
    const float scaled = std::clamp(value * 32768.0f, -32768.0f, 32767.0f);
    if (std::isnan(scaled))
        return 0;
    const double exact = scaled;
    return static_cast<std::int16_t>(std::trunc(exact + std::copysign(0.5, exact)));
}

} // namespace

BlockConverter::BlockConverter(std::unique_ptr<FrameSource> source) : source_(std::move(source)) {}

BlockConverter::~BlockConverter() = default;

std::unique_ptr<BlockConverter> BlockConverter::create(std::unique_ptr<FrameSource> source, std::string& error)
{
    std::unique_ptr<BlockConverter> converter(new BlockConverter(std::move(source)));
    FrameSource& input = *converter->source_;
    std::uint32_t rate = input.rate();
    converter->asItIs_ = rate == CaptureRate && input.channels() == 1 && input.holdsShorts();
    for (; rate % 2 == 0 && rate / 2 >= CaptureRate; rate /= 2)
        converter->halvings_.emplace_back(rate, HalvingPassband(rate / 2));
    if (rate != CaptureRate) {
        std::string why;
        converter->resampler_ = CreateResampler(rate, CaptureRate, why);
        if (!converter->resampler_) {
            error = InputMessage("Cannot resample", input.name(), ": " + why);
            return nullptr;
        }
    }
    if (!converter->asItIs_)
        converter->frames_.resize(ReadFrames * input.channels());
    if (input.channels() > 1)
        converter->mono_.resize(ReadFrames);
    if (converter->resampler_)
        converter->resampled_.resize(ReadFrames);
    converter->pending_.reserve(2 * (ReadFrames + CaptureBlockSamples));
    return converter;
}

std::int16_t* BlockConverter::room(std::size_t count)
{
    if (pendingStart_ > 0) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingStart_));
        pendingStart_ = 0;
    }
    const std::size_t end = pending_.size();
    pending_.resize(end + count);
    return pending_.data() + end;
}

void BlockConverter::append(const float* mono, std::size_t count)
{
    std::int16_t* samples = room(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = ToSample(mono[i]);
}

BlockConverter::Status BlockConverter::took(std::int64_t got)
{
    if (got == FrameSource::NotYet)
        return Status::NotYet;
    if (got < 0) {
        error_ = source_->error();
        return Status::Failed;
    }
    framesRead_ += static_cast<std::uint64_t>(got);
    inputDone_ = got == 0;
    return Status::Block;
}

BlockConverter::Status BlockConverter::readAsItIs()
{
    std::int16_t* samples = room(ReadFrames);
    const std::int64_t got = source_->readShorts(samples, static_cast<std::int64_t>(ReadFrames));
    pending_.resize(pending_.size() - ReadFrames + static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    return took(got);
}

BlockConverter::Status BlockConverter::readAndConvert()
{
    const std::uint32_t channels = source_->channels();
    const std::int64_t got = source_->read(frames_.data(), static_cast<std::int64_t>(ReadFrames));
    if (const Status status = took(got); status != Status::Block)
        return status;
    std::size_t count = static_cast<std::size_t>(got);
    const float* mono = frames_.data();
    if (channels > 1) {
        for (std::size_t i = 0; i < count; ++i) {
            float sum = 0.0f;
            for (std::uint32_t c = 0; c < channels; ++c)
                sum += frames_[i * channels + c];
            mono_[i] = sum / static_cast<float>(channels);
        }
        mono = mono_.data();
    }
    for (HalvingFilter& halving : halvings_) {
        const std::vector<float>& halved = halving.halve(mono, count, inputDone_);
        mono = halved.data();
        count = halved.size();
    }
    if (!resampler_) {
        append(mono, count);
        return Status::Block;
    }
    return resample(mono, count) ? Status::Block : Status::Failed;
}

bool BlockConverter::resample(const float* mono, std::size_t count)
{
    std::size_t used = 0, made = 0;
    const auto process = [&](const float* in, std::size_t left) {
        std::string why;
        if (!resampler_->process(in, left, used, resampled_.data(), resampled_.size(), made, why)) {
            error_ = InputMessage("Cannot resample", source_->name(), ": " + why);
            return false;
        }
        append(resampled_.data(), made);
        return true;
    };
    for (; count > 0; mono += used, count -= used)
        if (!process(mono, count))
            return false;
    if (!inputDone_)
        return true;
    // At the end a null input drains what the resampler still holds.
    do {
        if (!process(nullptr, 0))
            return false;
    } while (made > 0);
    return true;
}

BlockConverter::Status BlockConverter::next(const std::int16_t*& samples, std::size_t& count)
{
    while (pending_.size() - pendingStart_ < CaptureBlockSamples && !inputDone_) {
        const Status status = asItIs_ ? readAsItIs() : readAndConvert();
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
    samples = pending_.data() + pendingStart_;
    pendingStart_ += count;
    return Status::Block;
}

} // namespace platform
