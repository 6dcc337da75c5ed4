// Recordings through the file backend: every rate and channel layout decodes to the same keys
// in both paces, fast pace keeps within the consumer's queue and drives the virtual clock, and
// the end of the input is padded and made known.
#include "platform/audio/recording/recording_source.h"

#include "support/scratch_directory.h"
#include "support/sound_files.h"
#include "support/tone_signals.h"
#include "support/wave_consumer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <future>
#include <limits>
#include <memory>
#include <optional>

using namespace platform;

namespace {

constexpr const char* Frame = "0A2D96";

tonegen::ToneOptions ShortTones(int rate)
{
    tonegen::ToneOptions options;
    options.sampleRate = rate;
    options.frameGapMs = 300;
    options.addNoise = 1;
    options.snrDb = 25.0;
    return options;
}

struct Capture {
    std::vector<WaveConsumer::Delivery> deliveries;
    std::vector<std::int16_t> samples;
    std::optional<InputEnd> end;
};

// Opens the source, primes 43 buffers and runs it to its end; the consumer adds every buffer
// again at once, or holds them until `holdUntil` are out.
Capture RunToEnd(const std::string& path, RecordingPace pace, std::size_t holdUntil = 1, std::size_t expectedBlocks = 0)
{
    VirtualClock clock(1000u, std::chrono::system_clock::time_point{});
    InputEndSignal ended;
    RecordingOptions options{.pace = pace, .clock = &clock, .endListener = &ended};
    std::string error;
    auto source = OpenRecordingFile(path, options, error);
    EXPECT_TRUE(source) << error;
    if (!source)
        return {};
    WaveConsumer consumer(43, &clock);
    std::unique_ptr<BufferedWaveInDevice> device;
    EXPECT_EQ(source->open(device, WaveFormat{}, &WaveConsumer::Callback, consumer.instance()), MMSYSERR_NOERROR);
    EXPECT_TRUE(consumer.prime(device.get()));
    consumer.startRecycling(holdUntil);
    device->start();
    if (expectedBlocks > 0) {
        EXPECT_TRUE(consumer.waitForDeliveries(expectedBlocks));
        consumer.releaseHeld();
    }
    Capture capture;
    capture.end = ended.wait(std::chrono::seconds(60));
    consumer.stopRecycling();
    capture.deliveries = consumer.deliveries(); // before reset hands back the unfilled buffers
    capture.samples = consumer.allSamples();
    device->reset();
    consumer.unprepareAll();
    EXPECT_EQ(device->close(), MMSYSERR_NOERROR);
    return capture;
}

std::size_t BlocksFor(std::size_t samples) { return (samples + 255) / 256; }

struct Layout {
    int rate;
    int channels;
};

class RecordingLayouts : public testing::TestWithParam<Layout> {};

TEST_P(RecordingLayouts, GiveTheSameKeysAndToneEnergyInBothPaces)
{
    const Layout layout = GetParam();
    ScratchDirectory dir;
    const std::vector<std::int16_t> mono = MakeTones(ShortTones(layout.rate), Frame);
    const std::string path = dir.file("tones.wav");
    ASSERT_TRUE(WriteSoundFile(path, SpreadToChannels(mono, layout.channels), layout.channels, layout.rate));

    const std::size_t atCaptureRate = mono.size() * 11025 / static_cast<std::size_t>(layout.rate);
    const double referenceEnergy = ToneBinEnergy(MakeTones(ShortTones(11025), Frame));
    const Capture fast = RunToEnd(path, RecordingPace::Fast);
    const Capture paced = RunToEnd(path, RecordingPace::RealTime);
    for (const Capture* capture : {&fast, &paced}) {
        ASSERT_TRUE(capture->end);
        EXPECT_FALSE(capture->end->failed);
        EXPECT_EQ(KeysInBlocks(capture->samples), Frame);
        EXPECT_NEAR(static_cast<double>(capture->deliveries.size()), static_cast<double>(BlocksFor(atCaptureRate)),
                    1.0);
        EXPECT_NEAR(ToneBinEnergy(capture->samples) / referenceEnergy, 1.0, 0.1);
    }
    EXPECT_EQ(fast.samples, paced.samples);
}

INSTANTIATE_TEST_SUITE_P(RatesAndChannels, RecordingLayouts,
                         testing::Values(Layout{8000, 1}, Layout{8000, 2}, Layout{11025, 1}, Layout{11025, 2},
                                         Layout{44100, 1}, Layout{44100, 2}, Layout{48000, 1}, Layout{48000, 2}),
                         [](const testing::TestParamInfo<Layout>& p) {
                             return std::to_string(p.param.rate) + "Hz_" + std::to_string(p.param.channels) + "ch";
                         });

TEST(Recording, FastPaceHoldsAtMostFortyTwoBuffersOutAndDrivesTheClock)
{
    ScratchDirectory dir;
    // Long enough that the consumer's hold is reached several times, not a multiple of 256.
    std::vector<std::int16_t> samples(256 * 130 + 77);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>((i * 37) % 20011 - 10005);
    const std::string path = dir.file("ramp.wav");
    ASSERT_TRUE(WriteSoundFile(path, samples, 1, 11025));

    const std::size_t blocks = BlocksFor(samples.size());
    const Capture capture = RunToEnd(path, RecordingPace::Fast, 42, blocks);
    ASSERT_TRUE(capture.end);
    EXPECT_FALSE(capture.end->failed);
    ASSERT_EQ(capture.deliveries.size(), blocks);

    std::size_t mostOut = 0;
    for (std::size_t k = 0; k < blocks; ++k) {
        const auto& delivery = capture.deliveries[k];
        mostOut = std::max(mostOut, delivery.outstanding);
        const std::uint64_t audio = (k + 1) * 256;
        EXPECT_EQ(delivery.clockElapsed.count(),
                  static_cast<std::int64_t>(audio / 11025 * 1000000000u + audio % 11025 * 1000000000u / 11025))
            << "block " << k;
        EXPECT_EQ(delivery.bytesRecorded, 512u);
    }
    EXPECT_EQ(mostOut, 42u);

    // Exactly the file's samples, in order, the last block padded with silence.
    std::vector<std::int16_t> expected = samples;
    expected.resize(blocks * 256, 0);
    EXPECT_EQ(capture.samples, expected);
}

// A thread that waits for something else (a decoder's message loop) is woken by the end as
// soon as it is noted, without polling for it; once the wake is taken away it is not called.
TEST(Recording, TheEndWakesTheThreadThatAskedToBeWokenOnlyWhileItAsks)
{
    ScratchDirectory dir;
    const std::string path = dir.file("short.wav");
    ASSERT_TRUE(WriteSoundFile(path, std::vector<std::int16_t>(256 * 20 + 3, 1000), 1, 11025));
    for (const bool asking : {true, false}) {
        InputEndSignal ended;
        std::promise<void> woken;
        ended.wakeOnEnd([&] { woken.set_value(); });
        if (!asking)
            ended.wakeOnEnd({});
        std::string error;
        auto source = OpenRecordingFile(path, {.pace = RecordingPace::Fast, .endListener = &ended}, error);
        ASSERT_TRUE(source) << error;
        WaveConsumer consumer(43);
        std::unique_ptr<BufferedWaveInDevice> device;
        ASSERT_EQ(source->open(device, WaveFormat{}, &WaveConsumer::Callback, consumer.instance()), MMSYSERR_NOERROR);
        ASSERT_TRUE(consumer.prime(device.get()));
        consumer.startRecycling(1);
        device->start();
        ASSERT_TRUE(ended.wait(std::chrono::seconds(60))) << "asking " << asking;
        // The wake comes before the end can be waited for, so it has come by now or never.
        const std::future_status wake = woken.get_future().wait_for(std::chrono::seconds(0));
        EXPECT_EQ(wake, asking ? std::future_status::ready : std::future_status::timeout)
            << (asking ? "the end was noted without waking the thread that asked" : "woken after it stopped asking");
        consumer.stopRecycling();
        device->reset();
        consumer.unprepareAll();
        EXPECT_EQ(device->close(), MMSYSERR_NOERROR);
    }
}

TEST(Recording, MixesChannelsToTheirMean)
{
    ScratchDirectory dir;
    std::vector<std::int16_t> stereo;
    std::vector<std::int16_t> expected;
    for (int i = 0; i < 1000; ++i) {
        const auto left = static_cast<std::int16_t>((i % 200) * 100 - 10000);
        stereo.push_back(left);
        stereo.push_back(static_cast<std::int16_t>(-left / 2));
        expected.push_back(static_cast<std::int16_t>(std::lround((left - left / 2) / 2.0)));
    }
    const std::string path = dir.file("stereo.wav");
    ASSERT_TRUE(WriteSoundFile(path, stereo, 2, 11025));
    const Capture capture = RunToEnd(path, RecordingPace::Fast);
    expected.resize(BlocksFor(expected.size()) * 256, 0);
    EXPECT_EQ(capture.samples, expected);
}

// Float samples become 16-bit ones as lround would round them, beyond full scale held at its
// ends, and NaN, which no sample value stands for, as silence. Next to each half step: the
// float just below half a step is 0, not 1.
TEST(Recording, RoundsFloatSamplesAwayFromZeroClampsThemAndTakesNanAsSilence)
{
    constexpr float Step = 1.0f / 32768.0f;
    const auto below = [](float value) { return std::nextafter(value, 0.0f); };
    const auto above = [](float value) { return std::nextafter(value, 2 * value); };
    const std::vector<float> values{0.0f,
                                    0.49f * Step,
                                    0.5f * Step,
                                    -0.5f * Step,
                                    1.5f * Step,
                                    2.5f * Step,
                                    -2.5f * Step,
                                    below(0.5f) * Step,
                                    -below(0.5f) * Step,
                                    -1.5f * Step,
                                    below(1.5f) * Step,
                                    -below(1.5f) * Step,
                                    below(2.5f) * Step,
                                    -below(2.5f) * Step,
                                    above(0.5f) * Step,
                                    -above(2.5f) * Step,
                                    std::numeric_limits<float>::denorm_min(),
                                    32766.5f * Step,
                                    -32767.5f * Step,
                                    below(32767.5f) * Step,
                                    32767.5f * Step,
                                    -32768.5f * Step,
                                    below(1.0f),
                                    -below(1.0f),
                                    above(1.0f),
                                    -above(1.0f),
                                    1.0f,
                                    -1.0f,
                                    2.0f,
                                    -2.0f,
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN(),
                                    0.3f,
                                    -0.7f};
    std::vector<std::int16_t> expected;
    for (const float value : values)
        expected.push_back(
            std::isnan(value) ? 0
                              : static_cast<std::int16_t>(std::lround(std::clamp(value * 32768.0, -32768.0, 32767.0))));
    ScratchDirectory dir;
    const std::string path = dir.file("float.wav");
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 11025;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(sf_writef_float(file, values.data(), static_cast<sf_count_t>(values.size())),
              static_cast<sf_count_t>(values.size()));
    ASSERT_EQ(sf_close(file), 0);
    const Capture capture = RunToEnd(path, RecordingPace::Fast);
    ASSERT_GE(capture.samples.size(), expected.size());
    EXPECT_EQ(std::vector<std::int16_t>(capture.samples.begin(),
                                        capture.samples.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
}

TEST(Recording, ReadsOtherFormatsThanWav)
{
    ScratchDirectory dir;
    const std::vector<std::int16_t> mono = MakeTones(ShortTones(22050), Frame);
    const std::string path = dir.file("tones.flac");
    ASSERT_TRUE(WriteSoundFile(path, mono, 1, 22050, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    const Capture capture = RunToEnd(path, RecordingPace::Fast);
    EXPECT_EQ(KeysInBlocks(capture.samples), Frame);
}

TEST(Recording, RefusesAnotherCaptureFormat)
{
    ScratchDirectory dir;
    const std::string path = dir.file("tones.wav");
    ASSERT_TRUE(WriteSoundFile(path, std::vector<std::int16_t>(1000, 0), 1, 11025));
    std::string error;
    auto source = OpenRecordingFile(path, RecordingOptions{}, error);
    ASSERT_TRUE(source);
    WaveFormat stereo;
    stereo.channels = 2;
    stereo.blockAlign = 4;
    std::unique_ptr<BufferedWaveInDevice> device;
    EXPECT_EQ(source->open(device, stereo, nullptr, 0), WAVERR_BADFORMAT);
    EXPECT_FALSE(device);
    EXPECT_TRUE(source->caps().supports11025Mono16);
    EXPECT_EQ(source->caps().name, path);
}

// A WAV header with the given rate over a few samples, for rates libsndfile would not write.
std::vector<unsigned char> WavWithRate(std::uint32_t rate)
{
    std::vector<unsigned char> bytes;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<unsigned char>(v));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    const std::uint32_t dataBytes = 200;
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataBytes);
    bytes.resize(bytes.size() + dataBytes, 0);
    return bytes;
}

TEST(Recording, BadInputIsAClearErrorNamingIt)
{
    ScratchDirectory dir;
    const std::string missing = dir.file("missing.wav");
    const std::string text = dir.file("notes.txt");
    const std::string empty = dir.file("empty.wav");
    const std::string zeroRate = dir.file("zero-rate.wav");
    const std::string absurdRate = dir.file("absurd-rate.wav");
    const std::string slowRate = dir.file("slow-rate.wav");
    const std::string notes = "these are not samples\n";
    ASSERT_TRUE(WriteRawFile(text, notes.data(), notes.size()));
    ASSERT_TRUE(WriteSoundFile(empty, {}, 1, 11025));
    for (auto [path, rate] : {std::pair{zeroRate, 0u}, std::pair{absurdRate, 50000000u}, std::pair{slowRate, 1000u}}) {
        const auto bytes = WavWithRate(rate);
        ASSERT_TRUE(WriteRawFile(path, bytes.data(), bytes.size()));
    }
    const std::string truncated = dir.file("truncated.wav");
    ASSERT_TRUE(WriteRawFile(truncated, "RIFF", 4));

    for (const std::string& path : {missing, text, empty, zeroRate, absurdRate, slowRate, truncated, dir.file("")}) {
        std::string error;
        EXPECT_FALSE(OpenRecordingFile(path, RecordingOptions{}, error)) << path;
        EXPECT_NE(error.find("\"" + path + "\""), std::string::npos) << error;
    }
}

TEST(Recording, AFileThatVanishesBeforeOpenFailsTheOpenWithItsName)
{
    ScratchDirectory dir;
    const std::string path = dir.file("gone.wav");
    ASSERT_TRUE(WriteSoundFile(path, std::vector<std::int16_t>(1000, 0), 1, 11025));
    std::string error;
    auto source = OpenRecordingFile(path, RecordingOptions{}, error);
    ASSERT_TRUE(source);
    std::unique_ptr<BufferedWaveInDevice> first;
    ASSERT_EQ(source->open(first, WaveFormat{}, nullptr, 0), MMSYSERR_NOERROR);
    std::filesystem::remove(path);
    std::unique_ptr<BufferedWaveInDevice> second;
    EXPECT_EQ(source->open(second, WaveFormat{}, nullptr, 0), MMSYSERR_ERROR);
    EXPECT_NE(source->error().find(path), std::string::npos);
}

} // namespace
