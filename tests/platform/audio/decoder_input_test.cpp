// Finding the wave-input device a decoder's INPUT names, by number or by name; a recording file
// opened as the device that korvale's --input and korvale-decode's INPUT give, on every system.
#include "platform/audio/decoder_input.h"

#include "support/fake_wave_input.h"
#include "support/scratch_directory.h"
#include "support/tone_signals.h"
#include "support/wav_fixtures.h"
#include "support/wave_consumer.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;

namespace {

TEST(WaveInDeviceInput, IsFoundByItsNumberItsWholeNameOrAPartOfTheOneNameThatHasIt)
{
    FakeWaveInSystem system;
    system.addDevice("Microphone", true);
    system.addDevice("Line In", false);
    system.addDevice("7", true); // a name of digits is still reached by its number
    const struct {
        const char* given;
        std::uint32_t deviceId; // when found
        const char* error;      // a part of the message; nullptr when found
    } cases[] = {
        {"0", 0, nullptr},
        {"Microphone", 0, nullptr},
        {"2", 2, nullptr},
        {"Line In", 0, "wave-input device 1 (\"Line In\") cannot record 11025 Hz mono 16-bit"},
        {"1", 0, "wave-input device 1 (\"Line In\") cannot record"},
        {"3", 0, "there is no wave-input device 3 (3 here; --list-devices lists them)"},
        {"4294967296", 0, "no wave-input device is named \"4294967296\""},
        {"7", 0, "there is no wave-input device 7"},
        {"microphone", 0, "no wave-input device is named \"microphone\""},
        {"Microphone ", 0, "no wave-input device is named"},
        {"-1", 0, "no wave-input device is named \"-1\""},
        {"Micro", 0, nullptr},
        {"In", 0, "wave-input device 1 (\"Line In\") cannot record"},
        {"i", 0, "\"i\" is in the name of several wave-input devices: 0 (\"Microphone\") 1 (\"Line In\")"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto input = OpenWaveInDevice(system, c.given, {}, error);
        if (c.error == nullptr) {
            ASSERT_TRUE(input) << c.given << ": " << error;
            EXPECT_EQ(input->deviceId(), c.deviceId) << c.given;
            EXPECT_EQ(&input->system(), &system);
            EXPECT_FALSE(input->rawPcmRate()) << "a device is no raw PCM";
        } else {
            EXPECT_FALSE(input) << c.given;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.given << ": " << error;
        }
    }
}

TEST(WaveInDeviceInput, TellsWhyItsSystemFailedToOpenTheDevice)
{
    FakeWaveInSystem system;
    system.addDevice("Microphone", true);
    std::string why = "the device is in use";
    std::string error;
    const auto input = OpenWaveInDevice(
        system, "0", [&why] { return why; }, error);
    ASSERT_TRUE(input) << error;
    EXPECT_EQ(input->error(), "the device is in use");
    why.clear();
    EXPECT_EQ(input->error(), "");
    EXPECT_EQ(OpenWaveInDevice(system, "0", {}, error)->error(), "");
}

// The call both programs open a recording file with: a WAV of 24-bit samples, with chunks to
// pass over before and after its audio, is the device its path names, and delivers its keys.
TEST(RecordingFileInput, IsAWavFileDeliveredAsTheDeviceItsPathNames)
{
    ScratchDirectory dir;
    const std::string path = dir.file("telemetry.wav");
    std::ofstream(path, std::ios::binary) << WavFileBytes(WavCases[2]);
    VirtualClock clock(1000u, std::chrono::system_clock::time_point{});
    InputEndSignal ended;
    std::string error;
    const auto source = OpenRecordingFile(
        path, RecordingOptions{.pace = RecordingPace::Fast, .clock = &clock, .endListener = &ended}, error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->caps().name, path);
    EXPECT_FALSE(source->readsRawPcm());
    WaveConsumer consumer(43, &clock);
    std::unique_ptr<BufferedWaveInDevice> device;
    ASSERT_EQ(source->open(device, WaveFormat{}, &WaveConsumer::Callback, consumer.instance()), MMSYSERR_NOERROR);
    ASSERT_TRUE(consumer.prime(device.get()));
    consumer.startRecycling(1);
    device->start();
    const std::optional<InputEnd> end = ended.wait(std::chrono::seconds(60));
    consumer.stopRecycling();
    const std::vector<std::int16_t> samples = consumer.allSamples();
    device->reset();
    consumer.unprepareAll();
    EXPECT_EQ(device->close(), MMSYSERR_NOERROR);
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->failed) << end->message;
    EXPECT_EQ(KeysInBlocks(samples), "0A2D96112233");

    const std::string notes = dir.file("notes.wav");
    std::ofstream(notes, std::ios::binary) << "not a recording\n";
    EXPECT_FALSE(OpenRecordingFile(notes, RecordingOptions{}, error));
    EXPECT_NE(error.find("\"" + notes + "\""), std::string::npos) << error;
}

} // namespace
