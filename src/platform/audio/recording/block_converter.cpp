#include "platform/audio/recording/block_converter.h"

#include "platform/audio/recording/polyphase_resampler.h"
#include "platform/core/vector_clones.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <type_traits>

namespace platform {

namespace {

// A read of a stream returns once it has this much (libsndfile waits for all it asks for), so
// it stays short; a file is read in longer strides, with fewer calls into the system.
constexpr std::size_t StreamReadFrames = 1024;
constexpr std::size_t FileReadFrames = 32768;

// The band the halvings keep flat: nearly all that 11025 Hz can carry, well above the tones
// (soxr keeps up to 5 kHz).
constexpr double KeptHz = 4800.0;

// The band the polyphase resampler keeps flat: the tones (697 to 1633 Hz) and the bins around
// them that the detector and the talk-off guard weigh them against, with room. Above it the
// resampler only has to keep images and fold-backs off this band, which kernels of 16 to 24
// taps do where ones flat to 3200 Hz (at 8000 Hz) or 4410 Hz (at 12000 and 16000 Hz) took 32
// to 40. Narrower still (2000 Hz) is a little cheaper but changes which keys a recording at
// 4 dB SNR gives; this band gives the same keys, frames and values as the wider one.
constexpr double ResampledKeptHz = 3000.0;

// A halving to `outputRate` keeps the kept band, and more where a later halving follows: what
// it lets fold back then lands above what that halving keeps, which takes it out. Ahead of the
// polyphase resampler the halvings keep its band alone: a halving's own fold-backs land above
// its passband, so each stage keeping that band keeps it clean, and the kernels are short.
double HalvingPassband(std::uint32_t outputRate, bool resampledAfter)
{
    return resampledAfter ? ResampledKeptHz : std::max(KeptHz, outputRate / 2.0 - KeptHz);
}

// Whether a rate is halved once more before a resampler, if any, takes it to the capture
// rate: a half-band filter is cheaper than a resampler with the same band at either rate.
bool HalvedOnceMore(std::uint32_t rate) { return rate % 2 == 0 && rate / 2 >= CaptureRate; }

// The rate the halvings leave.
std::uint32_t HalvedRate(std::uint32_t rate)
{
    for (; HalvedOnceMore(rate); rate /= 2) {}
    return rate;
}

// A float recording may hold NaN, which no sample value stands for: it is taken as silence.
// Halves are rounded away from zero, as lround does: the float just below one half is added
// with the value's sign, and the sum truncated. Adding 0.5 itself would take the float just
// below 0.5 to 1 (their sum rounds up to 1.0); with the float below one half, n + 0.5 still
// comes to n + 1 and everything below it stays below, for every float up to 32768 in magnitude
// (checked one by one). That holds for sums in single precision, as SSE computes them. The
// clamping is done on the bits (a float's magnitude orders as its bits do), with masks in
// place of choices, so that the loop vectorises.
static_assert(FLT_EVAL_METHOD == 0, "the rounding below needs float sums in single precision");
KORVALE_VECTOR_CLONES void ToSamples(const float* values, std::size_t count, std::int16_t* samples)
{
    constexpr std::uint32_t Top = std::bit_cast<std::uint32_t>(32767.0f),
                            Bottom = std::bit_cast<std::uint32_t>(32768.0f);
    constexpr std::uint32_t Infinity = 0x7F800000u, Magnitude = 0x7FFFFFFFu, Sign = 0x80000000u;
    constexpr float JustBelowHalf = 0.49999997f; // 0.5 - 2^-25
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(values[i] * 32768.0f);
        const std::uint32_t magnitude = bits & Magnitude, sign = bits & Sign;
        const std::uint32_t limit = Top + (sign >> 31) * (Bottom - Top);
        const std::uint32_t over = 0u - static_cast<std::uint32_t>(magnitude > limit);
        const std::uint32_t notNumber = 0u - static_cast<std::uint32_t>(magnitude > Infinity);
        const float known = std::bit_cast<float>(((bits & ~over) | ((sign | limit) & over)) & ~notNumber);
        samples[i] = static_cast<std::int16_t>(static_cast<std::int32_t>(known + std::copysign(JustBelowHalf, known)));
    }
}

// The mean of each frame's channels, full scale 1.0. The sum is exact (a float holds the sum
// of up to 256 16-bit samples), so a 16-bit source read as it is stored gives the very value
// that the same source read as floats does.
template <std::uint32_t Channels, typename Sample>
KORVALE_VECTOR_CLONES void MixFrames(const Sample* frames, std::size_t count, std::uint32_t channels, float* mono)
{
    const std::uint32_t n = Channels == 0 ? channels : Channels;
    constexpr float scale = std::is_same_v<Sample, float> ? 1.0f : 1.0f / 32768.0f;
    for (std::size_t i = 0; i < count; ++i) {
        float sum = 0.0f;
        for (std::uint32_t c = 0; c < n; ++c)
            sum += static_cast<float>(frames[i * n + c]);
        mono[i] = sum / static_cast<float>(n) * scale;
    }
}

// The usual layouts get loops of their own width.
template <typename Sample> void Mix(const Sample* frames, std::size_t count, std::uint32_t channels, float* mono)
{
    if (channels == 1)
        MixFrames<1>(frames, count, channels, mono);
    else if (channels == 2)
        MixFrames<2>(frames, count, channels, mono);
    else
        MixFrames<0>(frames, count, channels, mono);
}

// One channel of each frame alone, full scale 1.0.
template <typename Sample>
void TakeChannel(const Sample* frames, std::size_t count, std::uint32_t channels, std::uint32_t channel, float* mono)
{
    constexpr float scale = std::is_same_v<Sample, float> ? 1.0f : 1.0f / 32768.0f;
    for (std::size_t i = 0; i < count; ++i)
        mono[i] = static_cast<float>(frames[i * channels + channel]) * scale;
}

template <typename Sample>
void ToMono(const Sample* frames, std::size_t count, std::uint32_t channels, std::optional<std::uint32_t> channel,
            float* mono)
{
    if (channel)
        TakeChannel(frames, count, channels, *channel, mono);
    else
        Mix(frames, count, channels, mono);
}

} // namespace

BlockConverter::BlockConverter(std::unique_ptr<FrameSource> source) : source_(std::move(source)) {}

bool ConvertsWithOwnFilters(std::uint32_t rate)
{
    const std::uint32_t halved = HalvedRate(rate);
    return halved == CaptureRate || PolyphaseResampler::converts(halved, CaptureRate);
}

BlockConverter::~BlockConverter() = default;

std::unique_ptr<BlockConverter> BlockConverter::create(std::unique_ptr<FrameSource> source,
                                                       std::optional<std::uint32_t> channel, std::string& error)
{
    std::unique_ptr<BlockConverter> converter(new BlockConverter(std::move(source)));
    FrameSource& input = *converter->source_;
    if (channel && *channel >= input.channels()) {
        error = "Cannot take channel " + std::to_string(*channel + 1) + " of " + input.name() + ": it has "
            + std::to_string(input.channels());
        return nullptr;
    }
    converter->channel_ = input.channels() > 1 ? channel : std::nullopt;
    std::uint32_t rate = input.rate();
    // 16-bit at the capture rate, mono or one channel taken: its samples are the capture's own.
    converter->asItIs_ = rate == CaptureRate && (input.channels() == 1 || converter->channel_) && input.holdsShorts();
    const std::size_t frames = converter->readFrames_ = input.waitsForInput() ? StreamReadFrames : FileReadFrames;
    const std::uint32_t halved = HalvedRate(rate);
    const bool resampledAfter = halved != CaptureRate && PolyphaseResampler::converts(halved, CaptureRate);
    for (; HalvedOnceMore(rate); rate /= 2)
        converter->halvings_.emplace_back(rate, HalvingPassband(rate / 2, resampledAfter));
    if (rate != CaptureRate)
        converter->resampler_ = PolyphaseResampler::create(rate, CaptureRate, ResampledKeptHz);
    if (rate != CaptureRate && !converter->resampler_) {
        std::string why;
        converter->resampler_ = CreateResampler(rate, CaptureRate, why);
        if (!converter->resampler_) {
            error = InputMessage("Cannot resample", input.name(), ": " + why);
            return nullptr;
        }
    }
    if (converter->asItIs_ && converter->channel_)
        converter->shortFrames_.resize(frames * input.channels());
    if (!converter->asItIs_) {
        const std::size_t values = frames * input.channels();
        if (input.holdsShorts())
            converter->shortFrames_.resize(values);
        else
            converter->frames_.resize(values);
        converter->mono_.resize(frames);
    }
    if (converter->resampler_)
        converter->resampled_.resize(frames);
    converter->pending_.resize(2 * (frames + CaptureBlockSamples));
    return converter;
}

std::int16_t* BlockConverter::room(std::size_t count)
{
    std::copy(pending_.begin() + static_cast<std::ptrdiff_t>(pendingStart_),
              pending_.begin() + static_cast<std::ptrdiff_t>(pendingEnd_), pending_.begin());
    pendingEnd_ -= pendingStart_;
    pendingStart_ = 0;
    if (pending_.size() < pendingEnd_ + count)
        pending_.resize(pendingEnd_ + count); // rarely: the room is written before it is read
    return pending_.data() + pendingEnd_;
}

void BlockConverter::append(const float* mono, std::size_t count)
{
    if (inputDone_) {
        // Each stage rounds its own count up; the whole conversion gives one sample for every
        // moment of the capture rate within the input, ceil(frames * 11025 / rate), no more.
        const std::uint64_t rate = source_->rate();
        const std::uint64_t all = (framesRead_ * CaptureRate + rate - 1) / rate;
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, all - std::min(all, samplesMade_)));
    }
    ToSamples(mono, count, room(count));
    pendingEnd_ += count;
    samplesMade_ += count;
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
    std::int16_t* samples = room(readFrames_);
    if (!channel_) {
        const std::int64_t got = source_->readShorts(samples, static_cast<std::int64_t>(readFrames_));
        pendingEnd_ += static_cast<std::size_t>(std::max<std::int64_t>(got, 0));
        return took(got);
    }
    const std::int64_t got = source_->readShorts(shortFrames_.data(), static_cast<std::int64_t>(readFrames_));
    const std::uint32_t channels = source_->channels();
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(got, 0));
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = shortFrames_[i * channels + *channel_];
    pendingEnd_ += count;
    return took(got);
}

BlockConverter::Status BlockConverter::readAndConvert()
{
    const std::uint32_t channels = source_->channels();
    const auto wanted = static_cast<std::int64_t>(readFrames_);
    const bool shorts = source_->holdsShorts();
    const std::int64_t got =
        shorts ? source_->readShorts(shortFrames_.data(), wanted) : source_->read(frames_.data(), wanted);
    if (const Status status = took(got); status != Status::Block)
        return status;
    std::size_t count = static_cast<std::size_t>(got);
    if (shorts)
        ToMono(shortFrames_.data(), count, channels, channel_, mono_.data());
    else
        ToMono(frames_.data(), count, channels, channel_, mono_.data());
    const float* mono = mono_.data();
    for (HalvingFilter& halving : halvings_) {
        const std::span<const float> halved = halving.halve(mono, count, inputDone_);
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
    while (pendingEnd_ - pendingStart_ < CaptureBlockSamples && !inputDone_) {
        const Status status = asItIs_ ? readAsItIs() : readAndConvert();
        if (status != Status::Block)
            return status;
    }
    if (framesRead_ == 0) {
        error_ = InputMessage("Input", source_->name(), " holds no audio");
        return Status::Failed;
    }
    count = std::min(CaptureBlockSamples, pendingEnd_ - pendingStart_);
    if (count == 0)
        return Status::End;
    samples = pending_.data() + pendingStart_;
    pendingStart_ += count;
    return Status::Block;
}

} // namespace platform
