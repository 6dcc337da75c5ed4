#include "cli/options/device_choice.h"

#include "support/fake_wave_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The listed devices in the system's order; "hw:0,0" cannot record 11025 Hz mono and is not listed.
void AddDevices(platform::FakeWaveInSystem& system)
{
    system.addDevice("default", true);
    system.addDevice("hw:0,0", false);
    system.addDevice("plughw:1,0", true);
    system.addDevice("rec.wav.bak", true);
    system.addDevice("rec.wav", true);
    system.addDevice("caf\xE9.wav", true); // café.wav in Windows-1252
}

TEST(DeviceChoice, TheNamedDeviceElseTheFirstWhoseNameHoldsTheText)
{
    const struct {
        const char* wanted;
        const char* chosen;
    } cases[] = {
        {"default", "default"},         {"plug", "plughw:1,0"},         {":1", "plughw:1,0"},
        {"rec.wav.bak", "rec.wav.bak"}, {"rec.wav", "rec.wav"}, // named exactly, though rec.wav.bak holds it too
        {".wav", "rec.wav.bak"},                                // the first of three
        {"v.b", "rec.wav.bak"},         {"caf\xC3\xA9", "caf\xE9.wav"}, // UTF-8 from the command line, the device
                                                                        // list's bytes
    };
    for (const auto& c : cases) {
        platform::FakeWaveInSystem system;
        AddDevices(system);
        std::string error;
        EXPECT_EQ(cli::ChooseDevice(system, c.wanted, error), std::optional<std::string>(c.chosen)) << c.wanted;
        EXPECT_EQ(error, "") << c.wanted;
    }
}

TEST(DeviceChoice, ANameThatMatchesNothingListsTheDevices)
{
    const struct {
        bool devices;
        const char* wanted;
        const char* error;
    } cases[] = {
        {true, "hw:0,0",
         "no input device's name contains \"hw:0,0\"; the devices are \"default\", \"plughw:1,0\", \"rec.wav.bak\", "
         "\"rec.wav\", \"caf\xC3\xA9.wav\""},
        {true, "REC",
         "no input device's name contains \"REC\"; the devices are \"default\", \"plughw:1,0\", "
         "\"rec.wav.bak\", \"rec.wav\", \"caf\xC3\xA9.wav\""},
        {false, "default", "no input device's name contains \"default\"; there is no input device"},
    };
    for (const auto& c : cases) {
        platform::FakeWaveInSystem system;
        if (c.devices)
            AddDevices(system);
        std::string error;
        EXPECT_EQ(cli::ChooseDevice(system, c.wanted, error), std::nullopt) << c.wanted;
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
