#include "platform/audio/recording/recording_source.h"

#include "platform/audio/audio_duration.h"
#include "platform/audio/recording/block_converter.h"
#include "platform/audio/recording/raw_stream_source.h"
#include "platform/audio/recording/stream_source.h"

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
        : BufferedWaveInDevice(callback, instance), converter_(std::move(converter)), options_(options)
    {
        driveClock(options_.clock, CaptureRate);
        launch();
    }
    ~RecordingDevice() override { shutdown(); }

private:
    bool fast() const { return options_.pace == RecordingPace::Fast; }

    void interruptInput() override { converter_->interrupt(); }

    void run() override
    {
        while (waitUntilStarted()) {
            if (ended_) {
                waitUntilClosing();
                return;
            }
            noteStart();
            if (left_ == 0) {
                const BlockConverter::Status status = converter_->next(block_, left_);
                if (status == BlockConverter::Status::NotYet)
                    continue;
                if (status != BlockConverter::Status::Block) {
                    finish(status == BlockConverter::Status::Failed);
                    continue;
                }
            }
            fast() ? deliverFast() : deliverPaced();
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

    void deliverFast()
    {
        if (waitForBuffer(options_.maxOutstanding) != Wait::Ready)
            return;
        const std::size_t taken = fill(block_, left_);
        block_ += taken;
        left_ -= taken;
    }

    void deliverPaced()
    {
        const auto due = pacedFrom_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          AudioDuration(pacedSamples_ + left_, CaptureRate));
        if (waitUntil(due) != Wait::Ready)
            return;
        pacedSamples_ += left_;
        fillOrDrop(block_, left_);
        left_ = 0;
    }

    void finish(bool failed)
    {
        if (fast() && waitForBuffer(options_.maxOutstanding) != Wait::Ready)
            return;
        padPartialBuffer();
        Wait wait = Wait::TimedOut;
        if (fast())
            while ((wait = waitUntilHandedBack(HandBackSlice)) == Wait::TimedOut) {
            }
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
    const std::int16_t* block_ = nullptr; // the block being delivered
    std::size_t left_ = 0;                // samples of it not yet delivered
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

RecordingSource::RecordingSource(std::string deviceName, Opener opener, RecordingOptions options)
    : deviceName_(std::move(deviceName)), opener_(std::move(opener)), options_(options)
{
}

WaveInCaps RecordingSource::caps() { return WaveInCaps{deviceName_, true}; }

int RecordingSource::open(std::unique_ptr<BufferedWaveInDevice>& device, const WaveFormat& format,
                          WaveInCallbackFunction callback, std::uintptr_t instance)
{
    std::lock_guard guard(mutex_);
    if (!IsCaptureFormat(format)) {
        lastError_ = "Recordings are delivered only as 11025 Hz mono 16-bit PCM";
        return WAVERR_BADFORMAT;
    }
    std::string error;
    std::unique_ptr<FrameSource> source = opener_(error);
    std::unique_ptr<BlockConverter> converter = source ? BlockConverter::create(std::move(source), error) : nullptr;
    if (!converter) {
        lastError_ = error;
        return MMSYSERR_ERROR;
    }
    device = std::make_unique<RecordingDevice>(std::move(converter), options_, callback, instance);
    lastError_.clear();
    return MMSYSERR_NOERROR;
}

std::string RecordingSource::lastError()
{
    std::lock_guard guard(mutex_);
    return lastError_;
}

std::unique_ptr<RecordingSource> OpenCheckedSource(const std::string& name, RecordingSource::Opener opener,
                                                   const RecordingOptions& options, std::string& error)
{
    std::unique_ptr<FrameSource> first = opener(error);
    if (!first)
        return nullptr;
    return std::make_unique<RecordingSource>(options.deviceName.empty() ? name : options.deviceName,
                                             FirstThenReopen(std::move(first), std::move(opener)), options);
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
