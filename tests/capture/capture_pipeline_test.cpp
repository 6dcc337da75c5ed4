// The whole receive path through real backends: a recording or a raw file played by ALSA,
// the capture ring, the worker, the analyser and the detector, up to the posted keys.
#include "analysis/tone_detector.h"
#include "capture/capture_control.h"
#include "platform/audio/alsa/alsa_capture.h"
#include "platform/audio/recording/recording_source.h"

#include "support/alsa_raw_file.h"
#include "support/headless_dialog.h"
#include "support/scratch_directory.h"
#include "support/service_scopes.h"
#include "support/sound_files.h"
#include "support/tone_signals.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char* Frames = "0A2D96 5A";
constexpr const char* Keys = "0A2D965A";

tonegen::ToneOptions Options(std::int32_t rate)
{
    tonegen::ToneOptions options;
    options.sampleRate = rate;
    options.frameGapMs = 400;
    options.addNoise = 1;
    options.snrDb = 20;
    return options;
}

struct KeyReport {
    char key;
    std::uint32_t tick;
};

// Runs capture on device 0 of `system` until the input ends, the blocks analysed on `thread`
// and told to `observer` when there is one; returns the keys reported.
std::vector<KeyReport> Capture(platform::WaveInSystem& system, platform::InputEndSignal& end,
                               capture::AnalysisThread thread = capture::AnalysisThread::Worker,
                               BlockObserver* observer = nullptr)
{
    DecoderContext context;
    platform::HeadlessDialog window;
    context.MainWindowHandle = &window;
    context.ThresholdFactor = 8;
    context.blockObserver = observer;
    analysis::TheToneDetectorState() = {};
    const platform::Installed<platform::WaveInSystem, platform::InstallWaveInSystem> devices(system);
    capture::InitCaptureContext(context);
    std::vector<KeyReport> keys;
    if (capture::StartCapture(context, 0, thread) == 1) {
        EXPECT_TRUE(end.wait(60s)) << "the input never ended";
        capture::StopCaptureAfterDrain(context);
    }
    capture::ReleaseCaptureContext(context);
    EXPECT_TRUE(window.messageBoxes().empty()) << window.messageBoxes().front().text;
    while (const auto message = window.takeMessage())
        if (message->message == analysis::KeyMessage)
            keys.push_back({static_cast<char>(message->wParam), static_cast<std::uint32_t>(message->lParam)});
    return keys;
}

bool operator==(const KeyReport& a, const KeyReport& b) { return a.key == b.key && a.tick == b.tick; }

std::string KeysOf(const std::vector<KeyReport>& reports)
{
    std::string keys;
    for (const KeyReport& r : reports)
        keys += r.key;
    return keys;
}

struct Layout {
    int rate;
    int channels;
    int format;
};

void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << layout.rate << " Hz, " << layout.channels << (layout.channels == 1 ? " channel" : " channels");
}

class RecordingPipeline : public ::testing::TestWithParam<Layout> {};

// Each analysed block as the observer is told of it, with the thread it was told on.
struct AnalysedBlock {
    std::vector<std::int32_t> magnitudes;
    std::uint32_t arrivalTick;
    std::int32_t detectionLevel;
    std::thread::id thread;

    bool operator==(const AnalysedBlock& other) const
    {
        return magnitudes == other.magnitudes && arrivalTick == other.arrivalTick
            && detectionLevel == other.detectionLevel;
    }
};

class BlockLog final : public BlockObserver {
public:
    void blockAnalysed(const std::int32_t* magnitudes, std::uint32_t arrivalTick, std::int32_t detectionLevel) override
    {
        blocks.push_back(
            {{magnitudes, magnitudes + analysis::BinCount}, arrivalTick, detectionLevel, std::this_thread::get_id()});
    }
    std::vector<AnalysedBlock> blocks;
};

// The end, on to the signal, and the thread the recording's reader told it on.
class EndOnThread final : public platform::InputEndListener {
public:
    void inputEnded(const platform::InputEnd& end) override
    {
        thread = std::this_thread::get_id();
        signal.inputEnded(end);
    }
    platform::InputEndSignal signal;
    std::thread::id thread;
};

// What one capture of a recording decoded fast gave: its keys, its blocks, the reader's thread.
struct FastCapture {
    std::vector<KeyReport> keys;
    std::vector<AnalysedBlock> blocks;
    std::thread::id readerThread;
};

FastCapture CaptureFast(const std::string& path, capture::AnalysisThread thread)
{
    platform::VirtualClock clock(1000, std::chrono::system_clock::time_point{});
    const ClockScope timeline(clock);
    EndOnThread end;
    platform::RecordingOptions options;
    options.pace = platform::RecordingPace::Fast;
    options.clock = &clock;
    options.endListener = &end;
    std::string error;
    platform::SourceWaveInSystem system;
    auto source = platform::OpenRecordingFile(path, options, error);
    EXPECT_TRUE(source) << error;
    if (!source)
        return {};
    system.add(std::move(source));
    BlockLog log;
    std::vector<KeyReport> keys = Capture(system, end.signal, thread, &log);
    return {std::move(keys), std::move(log.blocks), end.thread};
}

} // namespace

TEST_P(RecordingPipeline, ReportsEveryKeyWithTheRecordingsOwnTiming)
{
    const Layout layout = GetParam();
    ScratchDirectory dir;
    const std::string path = dir.file("frames" + std::to_string(layout.rate) + ".audio");
    ASSERT_TRUE(WriteSoundFile(path, SpreadToChannels(MakeTones(Options(layout.rate), Frames), layout.channels),
                               layout.channels, layout.rate, layout.format));

    platform::VirtualClock clock(4294960000u, std::chrono::system_clock::now()); // wraps mid-recording
    const ClockScope timeline(clock);
    platform::InputEndSignal end;
    platform::RecordingOptions options;
    options.pace = platform::RecordingPace::Fast;
    options.clock = &clock;
    options.endListener = &end;
    std::string error;
    platform::SourceWaveInSystem system;
    auto source = platform::OpenRecordingFile(path, options, error);
    ASSERT_TRUE(source) << error;
    system.add(std::move(source));
    const std::vector<KeyReport> keys = Capture(system, end);

    ASSERT_EQ(KeysOf(keys), Keys);
    // Keys of a frame are 200 ms apart in the recording (100 ms tone, 100 ms pause), to a block.
    for (std::size_t i = 1; i < 6; ++i) {
        const std::uint32_t apart = platform::TickDifference(keys[i].tick, keys[i - 1].tick);
        EXPECT_NEAR(apart, 200, 24) << "keys " << i - 1 << " and " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(RatesAndLayouts, RecordingPipeline,
                         ::testing::Values(Layout{8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                           Layout{11025, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                           Layout{44100, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                           Layout{48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));

// Analysed on the reader's thread, a recording gives the blocks and keys that the worker gives,
// each block on the thread that read it and told the end, none on another.
TEST(RecordingPipeline, DecodedFastOnTheReadersThreadGivesWhatTheWorkerGives)
{
    for (const Layout layout :
         {Layout{11025, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16}, Layout{48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}}) {
        ScratchDirectory dir;
        const std::string path = dir.file("frames.wav");
        ASSERT_TRUE(
            WriteSoundFile(path, SpreadToChannels(MakeTones(Options(layout.rate), "0A2D96 5A 112233"), layout.channels),
                           layout.channels, layout.rate, layout.format));
        const FastCapture onWorker = CaptureFast(path, capture::AnalysisThread::Worker);
        const FastCapture onReader = CaptureFast(path, capture::AnalysisThread::Delivery);

        EXPECT_EQ(KeysOf(onReader.keys), "0A2D965A112233") << layout.rate;
        EXPECT_TRUE(onReader.keys == onWorker.keys) << layout.rate << ": " << KeysOf(onWorker.keys);
        ASSERT_GT(onReader.blocks.size(), 100u) << layout.rate;
        EXPECT_TRUE(onReader.blocks == onWorker.blocks)
            << layout.rate << ": " << onReader.blocks.size() << " blocks against " << onWorker.blocks.size();
        std::size_t elsewhere = 0;
        for (const AnalysedBlock& block : onReader.blocks)
            elsewhere += block.thread != onReader.readerThread ? 1 : 0;
        EXPECT_EQ(elsewhere, 0u) << layout.rate << ": blocks analysed off the reader's thread";
        EXPECT_NE(onReader.readerThread, std::this_thread::get_id());
        EXPECT_NE(onWorker.blocks.front().thread, onWorker.readerThread) << "the worker is the reader";
    }
}

// A stop while the reader's thread analyses: it returns once the thread analyses no more, and
// nothing is analysed after it, though the recording had far more to give.
TEST(RecordingPipeline, AStopEndsTheAnalysisOnTheReadersThreadAtOnce)
{
    ScratchDirectory dir;
    const std::string path = dir.file("long.wav");
    ASSERT_TRUE(WriteSoundFile(path, MakeTones(Options(11025), "0A2D96 5A 112233 0A2D96 5A 112233"), 1, 11025));

    // Holds the reader at its 50th block until the stop is asked for.
    class HeldObserver final : public BlockObserver {
    public:
        explicit HeldObserver(DecoderContext& context) : context_(context) {}
        void blockAnalysed(const std::int32_t*, std::uint32_t, std::int32_t) override
        {
            if (++blocks == 50) {
                {
                    std::lock_guard guard(mutex_);
                    held_ = true;
                }
                changed_.notify_all();
                while (IsStopRequested(context_) == 0)
                    std::this_thread::yield();
            }
        }
        bool waitUntilHeld()
        {
            std::unique_lock guard(mutex_);
            return changed_.wait_for(guard, 30s, [this] { return held_; });
        }
        std::atomic<std::size_t> blocks{0};

    private:
        DecoderContext& context_;
        std::mutex mutex_;
        std::condition_variable changed_;
        bool held_ = false;
    };

    platform::InputEndSignal end;
    platform::RecordingOptions options;
    options.pace = platform::RecordingPace::Fast;
    options.endListener = &end;
    std::string error;
    platform::SourceWaveInSystem system;
    auto source = platform::OpenRecordingFile(path, options, error);
    ASSERT_TRUE(source) << error;
    system.add(std::move(source));
    DecoderContext context;
    platform::HeadlessDialog window;
    context.MainWindowHandle = &window;
    context.ThresholdFactor = 8;
    HeldObserver observer(context);
    context.blockObserver = &observer;
    analysis::TheToneDetectorState() = {};
    const platform::Installed<platform::WaveInSystem, platform::InstallWaveInSystem> devices(system);
    capture::InitCaptureContext(context);
    ASSERT_EQ(capture::StartCapture(context, 0, capture::AnalysisThread::Delivery), 1);
    ASSERT_TRUE(observer.waitUntilHeld());
    capture::StopCapture(context);
    const std::size_t analysed = observer.blocks.load();
    EXPECT_EQ(IsRunning(context), 0);
    EXPECT_EQ(IsStopped(context), 1);
    capture::ReleaseCaptureContext(context);
    EXPECT_EQ(observer.blocks.load(), analysed) << "blocks were analysed after the stop";
    EXPECT_GE(analysed, 50u);
    EXPECT_LE(analysed, 50u + capture::RingSlots) << "the reader went on past its burst";
    EXPECT_FALSE(end.peek()) << "a stopped recording told its end";
    EXPECT_TRUE(window.messageBoxes().empty());
}

TEST(RecordingPipeline, RealTimeGivesTheSameKeysAsFast)
{
    ScratchDirectory dir;
    const std::string path = dir.file("frames.wav");
    ASSERT_TRUE(WriteSoundFile(path, MakeTones(Options(22050), Frames), 1, 22050));
    platform::InputEndSignal end;
    platform::RecordingOptions options; // real time, on the system clock
    options.endListener = &end;
    std::string error;
    platform::SourceWaveInSystem system;
    auto source = platform::OpenRecordingFile(path, options, error);
    ASSERT_TRUE(source) << error;
    system.add(std::move(source));
    EXPECT_EQ(KeysOf(Capture(system, end)), Keys);
}

TEST(AlsaPipeline, RawFilePlayedByAlsaGivesItsKeys)
{
    // The file plugin plays as fast as it is read and ALSA drops what finds no buffer, so the
    // recording is kept within what the device's buffers hold without the worker's help.
    tonegen::ToneOptions options = Options(11025);
    options.toneMs = 75; // still more than three blocks
    options.pauseMs = 40;
    options.frameGapMs = 100;
    const std::vector<std::int16_t> samples = MakeTones(options, "0A2D96");
    ASSERT_LE(samples.size(), std::size_t{42 * 256});
    ScratchDirectory dir;
    const std::string path = dir.file("frames.raw");
    ASSERT_TRUE(WriteRawFile(path, samples.data(), samples.size() * sizeof(std::int16_t)));
    platform::InputEndSignal end;
    std::string error;
    platform::SourceWaveInSystem system;
    auto source = platform::AlsaRawFileSource(path, &end, error);
    ASSERT_TRUE(source) << error;
    system.add(std::move(source));
    EXPECT_EQ(KeysOf(Capture(system, end)), "0A2D96");
}
