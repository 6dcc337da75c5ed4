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

#include <string>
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

// Runs capture on device 0 of `system` until the input ends; returns the keys reported.
std::vector<KeyReport> Capture(platform::WaveInSystem& system, platform::InputEndSignal& end)
{
    DecoderContext context;
    platform::HeadlessDialog window;
    context.MainWindowHandle = &window;
    context.ThresholdFactor = 8;
    analysis::TheToneDetectorState() = {};
    const platform::Installed<platform::WaveInSystem, platform::InstallWaveInSystem> devices(system);
    capture::InitCaptureContext(context);
    std::vector<KeyReport> keys;
    if (capture::StartCapture(context, 0) == 1) {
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
