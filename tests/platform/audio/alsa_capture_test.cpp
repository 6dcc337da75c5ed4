// ALSA capture through real ALSA: the file plugin plays a raw file as a capture device, so the
// whole path (open, hardware parameters, reading periods, the end) runs without a sound card.
#include "platform/audio/alsa/alsa_capture.h"

#include "support/alsa_raw_file.h"
#include "support/scratch_directory.h"
#include "support/scripted_alsa_pcm.h"
#include "support/sound_files.h"
#include "support/wave_consumer.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(AlsaDeviceList, KeepsOnlyDefaultAndConvertingDevices)
{
    struct Case {
        const char* name;
        bool listed;
    };
    for (const Case& c :
         {Case{"default", true}, Case{"plughw:CARD=PCH,DEV=0", true}, Case{"sysdefault:CARD=PCH", true},
          Case{"null", false}, Case{"dmix:CARD=PCH,DEV=0", false}, Case{"surround51:CARD=PCH,DEV=0", false},
          Case{"front:CARD=PCH,DEV=0", false}, Case{"hdmi:CARD=HDMI,DEV=0", false},
          Case{"iec958:CARD=PCH,DEV=0", false}, Case{"usbstream:CARD=PCH", false}, Case{"hw:CARD=PCH,DEV=0", false}})
        EXPECT_EQ(IsListedCapturePcm(c.name), c.listed) << c.name;
}

TEST(AlsaDeviceList, StartsWithDefault)
{
    const std::vector<AlsaPcm> list = ListAlsaCapturePcms();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().pcmName, "default");
    for (const AlsaPcm& pcm : list)
        EXPECT_TRUE(IsListedCapturePcm(pcm.pcmName)) << pcm.pcmName;
}

class AlsaFilePlugin : public testing::Test {
protected:
    // A file of `count` samples, not a whole number of periods.
    void writeInput(std::size_t count)
    {
        samples.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = static_cast<std::int16_t>(static_cast<int>(i * 101 % 60000) - 30000);
        ASSERT_TRUE(WriteRawFile(dir.file("in.raw"), samples.data(), samples.size() * 2));
        std::string error;
        source = AlsaRawFileSource(dir.file("in.raw"), &ended, error);
        ASSERT_TRUE(source) << error;
    }
    AlsaCaptureDevice& open(WaveConsumer& consumer)
    {
        EXPECT_EQ(source->openCapture(device, WaveFormat{}, &WaveConsumer::Callback, consumer.instance()),
                  MMSYSERR_NOERROR)
            << source->error();
        return *device;
    }

    ScratchDirectory dir;
    std::vector<std::int16_t> samples;
    InputEndSignal ended;
    std::unique_ptr<AlsaSource> source;
    std::unique_ptr<AlsaCaptureDevice> device;
};

TEST_F(AlsaFilePlugin, SupportsTheCaptureFormat)
{
    writeInput(1000);
    EXPECT_TRUE(source->caps().supports11025Mono16);
    EXPECT_EQ(source->caps().name, dir.file("in.raw"));
}

TEST_F(AlsaFilePlugin, DeliversExactlyTheFilesSamplesInOrderThenEnds)
{
    writeInput(256 * 20 + 99);
    WaveConsumer consumer(25); // room for the whole file: nothing needs adding again
    AlsaCaptureDevice& capture = open(consumer);
    ASSERT_TRUE(consumer.prime(&capture));
    capture.start();
    const std::optional<InputEnd> end = ended.wait(std::chrono::seconds(30));
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->failed);
    EXPECT_TRUE(capture.ended());

    const auto deliveries = consumer.deliveries();
    ASSERT_EQ(deliveries.size(), 21u);
    for (std::size_t i = 0; i < deliveries.size(); ++i)
        EXPECT_EQ(deliveries[i].slot, i); // filled in the order added
    std::vector<std::int16_t> expected = samples;
    expected.resize(21 * 256, 0); // the last buffer padded with silence
    EXPECT_EQ(consumer.allSamples(), expected);
    EXPECT_EQ(capture.droppedPeriods(), 0u);
    EXPECT_EQ(capture.overruns(), 0u);

    // The four buffers never filled come back at reset, and nothing after it.
    ASSERT_EQ(capture.reset(), MMSYSERR_NOERROR);
    const auto afterReset = consumer.deliveries();
    ASSERT_EQ(afterReset.size(), 25u);
    for (std::size_t i = 21; i < 25; ++i) {
        EXPECT_EQ(afterReset[i].slot, i);
        EXPECT_EQ(afterReset[i].bytesRecorded, 0u);
    }
    consumer.unprepareAll();
    EXPECT_EQ(capture.close(), MMSYSERR_NOERROR);
    EXPECT_EQ(consumer.deliveries().size(), 25u);
}

TEST_F(AlsaFilePlugin, CountsPeriodsThatFindNoBuffer)
{
    writeInput(256 * 12 + 5);
    WaveConsumer consumer(0);
    AlsaCaptureDevice& capture = open(consumer);
    capture.start();
    ASSERT_TRUE(ended.wait(std::chrono::seconds(30)));
    EXPECT_EQ(capture.droppedPeriods(), 13u);
    EXPECT_TRUE(consumer.deliveries().empty());
    EXPECT_EQ(capture.reset(), MMSYSERR_NOERROR);
    EXPECT_EQ(capture.close(), MMSYSERR_NOERROR);
}

TEST_F(AlsaFilePlugin, ResetWhileCapturingHandsBackEveryHeldBuffer)
{
    writeInput(256 * 4000);
    WaveConsumer consumer(43);
    AlsaCaptureDevice& capture = open(consumer);
    ASSERT_TRUE(consumer.prime(&capture));
    consumer.startRecycling(1);
    capture.start();
    ASSERT_TRUE(consumer.waitForDeliveries(100));
    consumer.stopRecycling();
    ASSERT_EQ(capture.reset(), MMSYSERR_NOERROR);
    EXPECT_EQ(capture.heldBuffers(), 0u);
    const std::size_t afterReset = consumer.deliveries().size();
    consumer.unprepareAll();
    EXPECT_EQ(capture.close(), MMSYSERR_NOERROR);
    EXPECT_EQ(consumer.deliveries().size(), afterReset);
    // Every buffer is either back with the consumer or was never added again by it.
    for (std::size_t i = 0; i < 43; ++i)
        EXPECT_FALSE(consumer.header(i).dwFlags & WHDR_INQUEUE) << i;
}

TEST_F(AlsaFilePlugin, RefusesFormatsItCannotRecord)
{
    writeInput(1000);
    WaveConsumer consumer(0);
    WaveFormat eightBit;
    eightBit.bitsPerSample = 8;
    eightBit.blockAlign = 1;
    EXPECT_EQ(source->openCapture(device, eightBit, nullptr, 0), WAVERR_BADFORMAT);
    EXPECT_FALSE(source->error().empty());
}

TEST(AlsaRawFile, RefusesMissingAndEmptyFiles)
{
    ScratchDirectory dir;
    ASSERT_TRUE(WriteRawFile(dir.file("empty.raw"), "", 0));
    for (const std::string& path : {dir.file("missing.raw"), dir.file("empty.raw"), dir.file("")}) {
        std::string error;
        EXPECT_FALSE(AlsaRawFileSource(path, nullptr, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

TEST(AlsaPcmOpen, AnUnknownPcmFailsToOpenWithItsName)
{
    std::string error;
    AlsaConfig config = LoadAlsaConfig("pcm.other { type null }", error);
    ASSERT_TRUE(config) << error;
    AlsaSource source(AlsaPcm{"nowhere", "nowhere", config, 0, nullptr, {}});
    EXPECT_FALSE(source.caps().supports11025Mono16);
    std::unique_ptr<AlsaCaptureDevice> device;
    EXPECT_NE(source.openCapture(device, WaveFormat{}, nullptr, 0), MMSYSERR_NOERROR);
    EXPECT_NE(source.error().find("\"nowhere\""), std::string::npos) << source.error();
}

TEST(AlsaConfigText, BadSyntaxIsReported)
{
    std::string error;
    EXPECT_FALSE(LoadAlsaConfig("pcm.broken { type ", error));
    EXPECT_FALSE(error.empty());
}

} // namespace

namespace {

// The samples the scripted PCM produces: 0, 1, 2, ... as signed 16-bit.
std::vector<std::int16_t> Counting(std::size_t count)
{
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(i));
    return samples;
}

struct ScriptedRun {
    std::optional<InputEnd> end;
    std::vector<std::int16_t> samples;
    std::size_t deliveries = 0;
    std::uint64_t overruns = 0;
};

ScriptedRun RunScripted(ScriptedAlsaPcm::Script script, std::uint64_t frameLimit,
                        std::chrono::milliseconds silenceLimit = AlsaPcm{}.silenceLimit)
{
    ScriptedAlsaPcm scripted(script);
    InputEndSignal ended;
    AlsaPcm pcm{"scripted", "korvale_scripted",
                nullptr,    frameLimit,
                &ended,     [&](snd_pcm_t** handle, int mode) { return scripted.open(handle, mode); }};
    pcm.silenceLimit = silenceLimit;
    AlsaSource source(pcm);
    EXPECT_TRUE(source.caps().supports11025Mono16);
    WaveConsumer consumer(43);
    std::unique_ptr<AlsaCaptureDevice> device;
    EXPECT_EQ(source.openCapture(device, WaveFormat{}, &WaveConsumer::Callback, consumer.instance()), MMSYSERR_NOERROR)
        << source.error();
    if (!device)
        return {};
    consumer.prime(device.get());
    device->start();
    ScriptedRun run;
    run.end = ended.wait(std::chrono::seconds(30));
    run.samples = consumer.allSamples();
    run.deliveries = consumer.deliveries().size();
    run.overruns = device->overruns();
    EXPECT_EQ(device->reset(), MMSYSERR_NOERROR);
    EXPECT_EQ(consumer.deliveries().size(), 43u); // the rest handed back, all 43 accounted for
    consumer.unprepareAll();
    EXPECT_EQ(device->close(), MMSYSERR_NOERROR);
    return run;
}

TEST(AlsaScriptedPcm, AnOverrunIsRecoveredAndCountedAndCaptureGoesOn)
{
    ScriptedAlsaPcm::Script script;
    script.overrunBefore = 6;
    const ScriptedRun run = RunScripted(script, 256 * 20);
    ASSERT_TRUE(run.end);
    EXPECT_FALSE(run.end->failed);
    EXPECT_FALSE(run.end->live);
    EXPECT_EQ(run.overruns, 1u);
    EXPECT_EQ(run.deliveries, 20u);
    EXPECT_EQ(run.samples, Counting(256 * 20));
}

TEST(AlsaScriptedPcm, ADeviceThatGoesAwayEndsTheInputAndResetAndCloseStillWork)
{
    ScriptedAlsaPcm::Script script;
    script.failFrom = 8;
    const ScriptedRun run = RunScripted(script, 0);
    ASSERT_TRUE(run.end);
    EXPECT_TRUE(run.end->failed);
    EXPECT_TRUE(run.end->live); // its owner may open it again
    EXPECT_NE(run.end->message.find("\"korvale_scripted\""), std::string::npos) << run.end->message;
    EXPECT_EQ(run.deliveries, 7u);
    EXPECT_EQ(run.samples, Counting(256 * 7));
}

// A device that stays open but brings no audio (a sound server gone quiet) is lost once its
// silence limit has passed, after what it brought before.
TEST(AlsaScriptedPcm, ADeviceThatBringsNoAudioForItsSilenceLimitIsLost)
{
    ScriptedAlsaPcm::Script script;
    script.silentFrom = 5;
    const ScriptedRun run = RunScripted(script, 0, std::chrono::milliseconds(200));
    ASSERT_TRUE(run.end);
    EXPECT_TRUE(run.end->failed);
    EXPECT_TRUE(run.end->live);
    EXPECT_NE(run.end->message.find("\"korvale_scripted\" brought no audio for 200 ms"), std::string::npos)
        << run.end->message;
    EXPECT_EQ(run.deliveries, 4u);
    EXPECT_EQ(run.samples, Counting(256 * 4));
}

} // namespace
