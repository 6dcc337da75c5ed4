// korvale-decode's ALSA devices by a part of their name, through ALSA's own library with a
// configuration of the test's own (ALSA_CONFIG_PATH): null devices with descriptions as their
// hints, and one whose card is missing. The machine's own cards are never looked at.

#include "decoder_run.h"

#include "support/file_text.h"
#include "support/run_program.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr char Devices[] = R"(pcm.!default { type null; hint { show on; description "Station receiver" } }
pcm.usbmic { type null; hint { show on; description "USB Microphone" } }
pcm.usbline { type null; hint { show on; description "USB Line In" } }
pcm.radio { type null; hint { show on; description "Radio Receiver" } }
pcm.brokensound { type hw; card 99; hint { show on; description "Broken Sound" } }
pcm.plain { type null }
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

// Whether the log in `directory` gets its Start record (capture runs) within a minute.
bool StartIsLogged(const std::string& directory)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < limit) {
        const std::string log = LogFile(directory);
        if (!log.empty() && ReadFileText(log).find(",Start") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

struct NamedDevice {
    std::string input;
    std::string chosen; // the message that tells the choice; empty: none, the name itself
};

// A part of a description or a name picks the one device that has it; a name itself, also one
// without a hint, is opened as ever and told of no choice. The run ends on SIGTERM as before.
TEST_F(AlsaNames, APartOfANameOrDescriptionPicksTheOneDeviceThatHasIt)
{
    for (const NamedDevice& c : std::vector<NamedDevice>{
             {"alsa:Radio", "alsa:Radio is the ALSA capture device \"radio\" (Radio Receiver)"},
             {"alsa:Microphone", "alsa:Microphone is the ALSA capture device \"usbmic\" (USB Microphone)"},
             {"alsa:line", "alsa:line is the ALSA capture device \"usbline\" (USB Line In)"},
             {"alsa:usbmic", ""},
             {"alsa:plain", ""},
         }) {
        ScratchDirectory logs;
        RunningProgram program(Decoder, {"--log-dir", logs.path().string(), c.input}, alsaEnvironment());
        ASSERT_TRUE(StartIsLogged(logs.path().string())) << c.input;
        program.sendSignal(SIGTERM);
        ASSERT_TRUE(program.waitForEnd(30000)) << c.input;
        const ProgramResult& run = program.finish();
        EXPECT_EQ(run.exitCode, 0) << c.input << ": " << run.err;
        if (c.chosen.empty())
            EXPECT_EQ(run.err.find(" is the ALSA capture device "), std::string::npos) << c.input << ": " << run.err;
        else
            EXPECT_NE(run.err.find(c.chosen), std::string::npos) << c.input << ": " << run.err;
        EXPECT_NE(ReadFileText(LogFile(logs.path().string())).find(",Close"), std::string::npos) << c.input;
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
