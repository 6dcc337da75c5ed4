// korvale-decode's ALSA devices by a part of their name, through ALSA's own library with a
// configuration of the test's own (ALSA_CONFIG_PATH): devices with descriptions as their hints,
// of a card that is missing (so that a run names the device it chose in the open that fails),
// and a null default device. The machine's own cards are never looked at.

#include "decoder_run.h"

#include "support/file_text.h"
#include "support/run_program.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char Devices[] = R"(pcm.!default { type null; hint { show on; description "Station receiver" } }
pcm.usbmic { type hw; card 99; hint { show on; description "USB Microphone" } }
pcm.usbline { type hw; card 99; hint { show on; description "USB Line In" } }
pcm.radio { type hw; card 99; hint { show on; description "Radio Receiver" } }
pcm.brokensound { type hw; card 99; hint { show on; description "Broken Sound" } }
pcm.plain { type hw; card 99 }
)";

class AlsaNames : public DecoderRun {
protected:
    void SetUp() override
    {
        DecoderRun::SetUp();
        std::ofstream(dir.file("asound.conf")) << Devices;
    }
    std::vector<std::pair<std::string, std::string>> alsaEnvironment() const
    {
        std::vector<std::pair<std::string, std::string>> variables = environment();
        variables.emplace_back("ALSA_CONFIG_PATH", dir.file("asound.conf"));
        return variables;
    }
};

struct NamedDevice {
    std::string input;
    std::string chosen; // the message that tells the choice; empty: none, the name itself
    std::string opened; // the PCM the run then opened
};

// A part of a description or a name picks the one device that has it, and the run says so and
// opens it; a name itself, also one without a hint, is opened with no choice told.
TEST_F(AlsaNames, APartOfANameOrDescriptionPicksTheOneDeviceThatHasIt)
{
    for (const NamedDevice& c : std::vector<NamedDevice>{
             {"alsa:Radio", "alsa:Radio is the ALSA capture device \"radio\" (Radio Receiver)", "radio"},
             {"alsa:Microphone", "alsa:Microphone is the ALSA capture device \"usbmic\" (USB Microphone)", "usbmic"},
             {"alsa:line", "alsa:line is the ALSA capture device \"usbline\" (USB Line In)", "usbline"},
             {"alsa:usbmic", "", "usbmic"},
             {"alsa:plain", "", "plain"},
         }) {
        ScratchDirectory logs;
        const ProgramResult run = RunProgram(Decoder, {"--log-dir", logs.path().string(), c.input}, alsaEnvironment());
        EXPECT_EQ(run.exitCode, 1) << c.input << ": " << run.err; // its card is not there
        if (c.chosen.empty())
            EXPECT_EQ(run.err.find(" is the ALSA capture device "), std::string::npos) << c.input << ": " << run.err;
        else
            EXPECT_NE(run.err.find(c.chosen), std::string::npos) << c.input << ": " << run.err;
        EXPECT_NE(run.err.find("Cannot open capture device \"" + c.opened + "\""), std::string::npos)
            << c.input << ": " << run.err;
    }
}

struct RefusedName {
    std::string input;
    int exitCode;
    std::vector<std::string> said;
};

// Several devices that have the part, none that has it, a device chosen that cannot be opened:
// the value named (and the devices listed), exit 2 for what names no one device, 1 for one that
// cannot be opened, and no log written.
TEST_F(AlsaNames, APartThatNamesNoOneDeviceIsAUsageErrorAndAnUnopenableOneFails)
{
    for (const RefusedName& c : std::vector<RefusedName>{
             {"alsa:USB", 2, {"\"USB\"", "several", "\"usbmic\" (USB Microphone)", "\"usbline\" (USB Line In)"}},
             {"alsa:Nowhere", 2, {"\"Nowhere\"", "no ALSA capture device"}},
             {"alsa:Broken", 1, {"\"brokensound\" (Broken Sound)", "Cannot open capture device \"brokensound\""}},
         }) {
        ScratchDirectory logs;
        const ProgramResult run = RunProgram(Decoder, {"--log-dir", logs.path().string(), c.input}, alsaEnvironment());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.input << ": " << run.err;
        for (const std::string& text : c.said)
            EXPECT_NE(run.err.find(text), std::string::npos) << c.input << ": " << run.err;
        EXPECT_TRUE(std::filesystem::is_empty(logs.path())) << c.input << ": something was written";
    }
}

// --list-devices gives each device's description and name, and what it can record.
TEST_F(AlsaNames, TheListShowsEachDevicesDescriptionNameAndWhatItRecords)
{
    const ProgramResult run = RunProgram(Decoder, {"--list-devices"}, alsaEnvironment());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0], "0: Station receiver (default)");
    EXPECT_EQ(lines[1].rfind("   records 1 to ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" channels, "), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(" Hz"), std::string::npos) << lines[1];
}

} // namespace
