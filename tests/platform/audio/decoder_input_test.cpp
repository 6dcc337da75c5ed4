// Finding the wave-input device a decoder's INPUT names, by number or by name.
#include "platform/audio/decoder_input.h"

#include "support/fake_wave_input.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(WaveInDeviceInput, IsFoundByItsNumberOrItsWholeName)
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

} // namespace
