#include "platform/audio/recording/recording_source.h"

#include "platform/audio/audio_duration.h"
#include "platform/audio/recording/block_converter.h"
#include "platform/audio/recording/raw_stream_source.h"
#include "platform/audio/recording/stream_source.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr std::chrono::milliseconds RealTimeEndGrace{1000};
constexpr std::chrono::milliseconds HandBackSlice{100};

bool IsCaptureFormat(const WaveFormat& format)
{
    return format.formatTag == WAVE_FORMAT_PCM && format.channels == 1 && format.samplesPerSec == CaptureRate
        && format.bitsPerSample == 16 && format.blockAlign == 2;
}

class RecordingDevice final : public BufferedWaveInDevice {
public:
    RecordingDevice(std::unique_ptr<BlockConverter> converter, const RecordingOptions& options,
                    WaveInCallbackFunction callback, std::uintptr_t instance)
        : BufferedWaveInDevice(callback, instance), converter_(std::move(converter)), options_(options),
          burst_(converter_->waitsForInput() ? 1 : std::max<std::uint32_t>(options.maxOutstanding, 1))
    {
        driveClock(options_.clock, CaptureRate);
        launch();
    }
    ~RecordingDevice() override { shutdown(); }

private:
    using Status = BlockConverter::Status;

    void interruptInput() override { converter_->interrupt(); }

    void run() override
    {
        while (waitUntilStarted()) {
            if (ended_) {
                waitUntilClosing();
                return;
            }
            noteStart();
            options_.pace == RecordingPace::Fast ? deliverFast() : deliverPaced();
        }
    }

    void noteStart()
    {
        const std::uint64_t starts = startCount();
        if (starts == seenStarts_)
            return;
        seenStarts_ = starts;
        pacedFrom_ = std::chrono::steady_clock::now();
        pacedSamples_ = 0;
    }

    // The block being delivered, or the next one from the converter.
    Status take() { return left_ > 0 ? Status::Block : converter_->next(block_, left_); }

    // The input's end, or its failure, once what came before it has been delivered.
    void endOn(Status status)
    {
        if (status == Status::End || status == Status::Failed)
            finish(status == Status::Failed);
    }

    // As many blocks as there are buffers for, up to a burst, taken from the converter first
    // and then delivered in a row: the consumer is woken once for them all.
    void deliverFast()
    {
        if (stagedStart_ == staged_.size()) {
            if (waitForBuffers(options_.maxOutstanding, burst_) != Wait::Ready)
                return;
            const std::size_t room = std::min<std::size_t>(freeBuffers(options_.maxOutstanding), burst_);
            staged_.clear();
            stagedStart_ = 0;
            Status status = Status::Block;
            while (staged_.size() < room * CaptureBlockSamples && (status = take()) == Status::Block) {
                staged_.insert(staged_.end(), block_, block_ + left_);
                left_ = 0;
            }
            ending_ = status;
        }
        while (stagedStart_ < staged_.size()) {
            const std::size_t taken = fill(staged_.data() + stagedStart_, staged_.size() - stagedStart_);
            if (taken == 0)
                return; // stopped: the rest goes out after the next start
            stagedStart_ += taken;
        }
        endOn(std::exchange(ending_, Status::Block));
    }

    void deliverPaced()
    {
        if (const Status status = take(); status != Status::Block) {
            endOn(status);
            return;
        }
        const auto due = pacedFrom_
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             AudioDuration(pacedSamples_ + left_, CaptureRate));
        if (waitUntil(due) != Wait::Ready)
            return;
        pacedSamples_ += left_;
        fillOrDrop(block_, left_);
        left_ = 0;
    }

    void finish(bool failed)
    {
        const bool fast = options_.pace == RecordingPace::Fast;
        if (fast && waitForBuffers(options_.maxOutstanding) != Wait::Ready)
            return;
        padPartialBuffer();
        Wait wait = Wait::TimedOut;
        if (fast)
            while ((wait = waitUntilHandedBack(HandBackSlice)) == Wait::TimedOut) {}
        else
            wait = waitUntilHandedBack(RealTimeEndGrace);
        if (wait == Wait::Closing)
            return;
        ended_ = true;
        if (options_.endListener)
            options_.endListener->inputEnded(InputEnd{failed, failed ? converter_->error() : std::string()});
    }

    std::unique_ptr<BlockConverter> converter_;
    RecordingOptions options_;
    std::uint32_t burst_;                 // blocks delivered in a row in fast pace
    const std::int16_t* block_ = nullptr; // the block being delivered
    std::size_t left_ = 0;                // samples of it not yet delivered
    std::vector<std::int16_t> staged_;    // fast pace: blocks taken for delivery in a row
    std::size_t stagedStart_ = 0;         // the first of them not yet delivered
    Status ending_ = Status::Block;       // how the taking of the staged blocks ended
    bool ended_ = false;
    std::uint64_t seenStarts_ = 0;
    std::chrono::steady_clock::time_point pacedFrom_;
    std::uint64_t pacedSamples_ = 0;
};

// Hands out `first` at the first open and opens the input afresh after that.
RecordingSource::Opener FirstThenReopen(std::unique_ptr<FrameSource> first, RecordingSource::Opener reopen)
{
    auto held = std::make_shared<std::unique_ptr<FrameSource>>(std::move(first));
    return [held, reopen = std::move(reopen)](std::string& error) -> std::unique_ptr<FrameSource> {
        if (*held)
            return std::move(*held);
        return reopen(error);
    };
}

} // namespace

RecordingSource::RecordingSource(std::string deviceName, Opener opener, RecordingOptions options, bool rawPcm,
                                 std::uint32_t channels)
    : deviceName_(std::move(deviceName)), opener_(std::move(opener)), options_(options), rawPcm_(rawPcm),
      channels_(channels)
{
}

WaveInCaps RecordingSource::caps() { return WaveInCaps{deviceName_, true, {}}; }

int RecordingSource::open(std::unique_ptr<BufferedWaveInDevice>& device, const WaveFormat& format,
                          WaveInCallbackFunction callback, std::uintptr_t instance)
{
    std::lock_guard guard(mutex_);
    if (!IsCaptureFormat(format)) {
        error_ = "Recordings are delivered only as 11025 Hz mono 16-bit PCM";
        return WAVERR_BADFORMAT;
    }
    std::string error;
    std::unique_ptr<FrameSource> source = opener_(error);
    std::unique_ptr<BlockConverter> converter =
        source ? BlockConverter::create(std::move(source), options_.channel, error) : nullptr;
    if (!converter) {
        error_ = error;
        return MMSYSERR_ERROR;
    }
    device = std::make_unique<RecordingDevice>(std::move(converter), options_, callback, instance);
    error_.clear();
    return MMSYSERR_NOERROR;
}

std::string RecordingSource::error()
{
    std::lock_guard guard(mutex_);
    return error_;
}

std::unique_ptr<RecordingSource> OpenCheckedSource(const std::string& name, RecordingSource::Opener opener,
                                                   const RecordingOptions& options, std::string& error)
{
    std::unique_ptr<FrameSource> first = opener(error);
    if (!first)
        return nullptr;
    const bool rawPcm = first->isRawPcm();
    const std::uint32_t channels = first->channels();
    return std::make_unique<RecordingSource>(options.deviceName.empty() ? name : options.deviceName,
                                             FirstThenReopen(std::move(first), std::move(opener)), options, rawPcm,
                                             channels);
}

std::unique_ptr<RecordingSource> OpenStream(const std::string& path, std::uint32_t rate,
                                            const RecordingOptions& options, std::string& error)
{
    const std::string name = path == "-" ? "standard input" : path;
    return OpenCheckedSource(
        name, [path, rate](std::string& e) { return OpenStreamSource(path, rate, e); }, options, error);
}

std::unique_ptr<RecordingSource> OpenRawStreamFd(int fd, const std::string& name, std::uint32_t rate,
                                                 const RecordingOptions& options, std::string& error)
{
    return OpenCheckedSource(
        name, [fd, name, rate](std::string& e) { return OpenRawStreamSource(fd, false, name, rate, e); }, options,
        error);
}

} // namespace platform
