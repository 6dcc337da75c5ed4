// Raw PCM through a pipe, as from `rtl_fm ... | korvale-decode -`.
#include "platform/audio/recording/raw_stream_source.h"
#include "platform/audio/recording/recording_source.h"

#include "support/pipe_writer.h"
#include "support/scratch_directory.h"
#include "support/sound_files.h"
#include "support/tone_signals.h"
#include "support/wave_consumer.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform;

namespace {

struct StreamRun {
    std::vector<std::int16_t> samples;
    std::optional<InputEnd> end;
    std::size_t deliveries = 0;
};

StreamRun RunPipe(std::vector<unsigned char> bytes, std::uint32_t rate, RecordingPace pace)
{
    PipeWriter pipe(std::move(bytes));
    InputEndSignal ended;
    VirtualClock clock;
    std::string error;
    auto source = OpenRawStreamFd(pipe.readEnd(), "test pipe", rate,
                                  RecordingOptions{.pace = pace, .clock = &clock, .endListener = &ended}, error);
    EXPECT_TRUE(source) << error;
    if (!source)
        return {};
    EXPECT_TRUE(source->readsRawPcm());
    WaveConsumer consumer;
    std::unique_ptr<BufferedWaveInDevice> device;
    EXPECT_EQ(source->open(device, WaveFormat{}, &WaveConsumer::Callback, consumer.instance()), MMSYSERR_NOERROR);
    consumer.prime(device.get());
    consumer.startRecycling(1);
    device->start();
    pipe.start();
    StreamRun run;
    run.end = ended.wait(std::chrono::seconds(60));
    consumer.stopRecycling();
    run.samples = consumer.allSamples(); // before reset hands back the unfilled buffers
    run.deliveries = consumer.deliveries().size();
    device->reset();
    consumer.unprepareAll();
    EXPECT_EQ(device->close(), MMSYSERR_NOERROR);
    return run;
}

TEST(RawStream, DeliversThePipesSamplesExactlyThenEnds)
{
    std::vector<std::int16_t> samples(256 * 9 + 100);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<int>(i * 7919 % 65536) - 32768);
    std::vector<unsigned char> bytes = LittleEndianBytes(samples);
    bytes.push_back(0x7F); // half a sample at the end is not delivered
    for (RecordingPace pace : {RecordingPace::Fast, RecordingPace::RealTime}) {
        const StreamRun run = RunPipe(bytes, 11025, pace);
        ASSERT_TRUE(run.end);
        EXPECT_FALSE(run.end->failed);
        std::vector<std::int16_t> expected = samples;
        expected.resize(10 * 256, 0);
        EXPECT_EQ(run.samples, expected);
    }
}

// A request without room for a frame takes nothing, even with half a sample held back.
TEST(RawStream, AReadWithoutRoomTakesNothing)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string error;
    const auto source = OpenRawStreamSource(fds[0], true, "pipe", 11025, error);
    ASSERT_TRUE(source) << error;
    const unsigned char first[] = {0x01, 0x02, 0x03};
    ASSERT_EQ(::write(fds[1], first, sizeof first), 3);
    float frames[4] = {9, 9, 9, 9};
    ASSERT_EQ(source->read(frames, 4), 1);
    EXPECT_EQ(frames[0], 0x0201 / 32768.0f);
    const unsigned char second[] = {0x04};
    ASSERT_EQ(::write(fds[1], second, sizeof second), 1); // the rest of the sample is there to read
    EXPECT_EQ(source->read(frames + 1, 0), FrameSource::NotYet);
    EXPECT_EQ(frames[1], 9.0f);
    ASSERT_EQ(source->read(frames + 1, 1), 1);
    EXPECT_EQ(frames[1], 0x0403 / 32768.0f);
    ::close(fds[1]);
}

TEST(RawStream, ResamplesOtherRates)
{
    tonegen::ToneOptions options;
    options.sampleRate = 8000;
    options.frameGapMs = 300;
    const StreamRun run = RunPipe(LittleEndianBytes(MakeTones(options, "C3")), 8000, RecordingPace::Fast);
    ASSERT_TRUE(run.end);
    EXPECT_EQ(KeysInBlocks(run.samples), "C3");
}

TEST(RawStream, AnEmptyStreamEndsAsAFailureNamingIt)
{
    const StreamRun run = RunPipe({}, 11025, RecordingPace::Fast);
    ASSERT_TRUE(run.end);
    EXPECT_TRUE(run.end->failed);
    EXPECT_NE(run.end->message.find("\"test pipe\""), std::string::npos) << run.end->message;
    EXPECT_EQ(run.deliveries, 0u);
}

TEST(RawStream, RefusesUnusableRatesAndMissingFiles)
{
    ScratchDirectory dir;
    struct Case {
        std::string path;
        std::uint32_t rate;
    };
    for (const Case& c : {Case{"-", 0}, Case{"-", 3999}, Case{"-", 10000000}, Case{dir.file("none.raw"), 11025}}) {
        std::string error;
        EXPECT_FALSE(OpenStream(c.path, c.rate, RecordingOptions{}, error)) << c.path << " " << c.rate;
        const std::string named = c.path == "-" ? "standard input" : c.path;
        EXPECT_NE(error.find("\"" + named + "\""), std::string::npos) << error;
    }
}

} // namespace
