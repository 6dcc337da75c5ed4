// Turns a FrameSource into the capture format: mixed to mono (the mean of the channels, or one
// channel taken alone), brought to 11025 Hz when the source runs at another rate, rounded to
// signed 16-bit, and handed out in blocks of 256 samples (the last one may be shorter). 16-bit
// mono at the capture rate, or one channel taken of 16-bit at that rate, is passed through as
// it is read. A rate is halved while it stays even and its half at least the capture rate;
// what that leaves, if it is not the capture rate, goes through the polyphase resampler where
// the two rates are in a ratio of small terms, or else through the build's resampler, where
// the build has one.
#pragma once

#include "platform/audio/recording/frame_source.h"
#include "platform/audio/recording/halving_filter.h"
#include "platform/audio/recording/resampler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr std::uint32_t CaptureRate = 11025;

// Whether the converter's own filters bring `rate` to the capture rate, so that no build's
// resampler is needed: half-band filters for 11025 Hz doubled any number of times, and a
// polyphase resampler after them for rates in small ratios to it (8000, 12000, 48000 Hz …).
bool ConvertsWithOwnFilters(std::uint32_t rate);
inline constexpr std::size_t CaptureBlockSamples = 256;

class BlockConverter {
public:
    enum class Status { Block, End, Failed, NotYet };

    // `channel`: the one channel taken (from 0), none: the channels mixed. nullptr with `error`
    // set when the source's rate cannot be converted or it has no such channel.
    static std::unique_ptr<BlockConverter> create(std::unique_ptr<FrameSource> source,
                                                  std::optional<std::uint32_t> channel, std::string& error);
    ~BlockConverter();
    BlockConverter(const BlockConverter&) = delete;
    BlockConverter& operator=(const BlockConverter&) = delete;

    // On Block, `samples` points at `count` samples (256, or fewer for the last block) that
    // stay valid until the next call. Failed: error() says why, naming the input; an input
    // that ends before any audio has failed as well.
    Status next(const std::int16_t*& samples, std::size_t& count);
    const std::string& error() const { return error_; }
    const std::string& name() const { return source_->name(); }
    bool waitsForInput() const { return source_->waitsForInput(); }
    // From another thread: see FrameSource::interrupt.
    void interrupt() { source_->interrupt(); }

private:
    explicit BlockConverter(std::unique_ptr<FrameSource> source);
    Status took(std::int64_t got); // what a read's result means
    Status readAsItIs();
    Status readAndConvert();
    bool resample(const float* mono, std::size_t count);
    void append(const float* mono, std::size_t count);
    std::int16_t* room(std::size_t count);

    std::unique_ptr<FrameSource> source_;
    std::optional<std::uint32_t> channel_;  // the one taken; none: the channels mixed
    bool asItIs_ = false;                   // 16-bit mono (or one channel of it) at the capture rate
    std::size_t readFrames_ = 0;            // frames asked for in one read
    std::vector<HalvingFilter> halvings_;   // in the order they run
    std::unique_ptr<Resampler> resampler_;  // for the rate the halvings leave, unless it is the capture rate
    std::vector<float> frames_;             // interleaved, one read…
    std::vector<std::int16_t> shortFrames_; // …or so, from a 16-bit source
    std::vector<float> mono_;
    std::vector<float> resampled_;
    std::vector<std::int16_t> pending_; // converted: handed out from pendingStart_ to pendingEnd_
    std::size_t pendingStart_ = 0;
    std::size_t pendingEnd_ = 0;
    std::uint64_t framesRead_ = 0;
    std::uint64_t samplesMade_ = 0; // converted, of all the input so far
    bool inputDone_ = false;
    std::string error_;
};

} // namespace platform
