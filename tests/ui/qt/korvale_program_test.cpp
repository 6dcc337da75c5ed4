// The korvale program's command line, run as a child process.
#include "support/file_text.h"
#include "support/run_program.h"
#include "support/scratch_directory.h"
#include "support/sound_files.h"
#include "support/tone_signals.h"
#include "support/udp_sender.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

Outcome RunKorvale(const std::string& arguments)
{
    ScratchDirectory directory;
    const std::string command = std::string(KORVALE_PROGRAM) + " " + arguments + " >" + directory.file("out") + " 2>"
        + directory.file("err") + " </dev/null";
    const int status = std::system(command.c_str());
    const auto read = [](const std::string& path) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(directory.file("out")), read(directory.file("err"))};
}

TEST(KorvaleProgram, HelpAndVersionGoToStandardOutput)
{
    const Outcome help = RunKorvale("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: korvale [options]"), std::string::npos);
    EXPECT_NE(help.out.find("--input FILE"), std::string::npos);
    EXPECT_EQ(RunKorvale("-h").out, help.out);
    const Outcome version = RunKorvale("-V");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "korvale (KORVALE) v1.1\n");
    EXPECT_EQ(RunKorvale("--version").out, version.out);
}

TEST(KorvaleProgram, UsageErrorsExitWithTwoAndSayWhat)
{
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"--bogus", "unknown option --bogus"},
        {"-x", "unknown option -x"},
        {"recording.wav", "unexpected argument \"recording.wav\""},
        {"--input", "option --input needs a value"},
        {"--log-dir", "option --log-dir needs a value"},
        {"--log-dir=", "the log directory must not be empty"},
        {"--input=", "the input file name must not be empty"},
        {"--help=yes", "option --help takes no value"},
        {"--language fr", "the language must be \"zh\" or \"en\", not \"fr\""},
        {"--threshold 21", "the threshold factor must be a whole number from 1 to 20, not \"21\""},
        {"--threshold 9x", "the threshold factor must be a whole number from 1 to 20, not \"9x\""},
        {"--device", "option --device needs a value"},
        {"--device no-such-input", "no input device's name contains \"no-such-input\""},
        {"--input /nonexistent/none.wav", "cannot use /nonexistent/none.wav as an input"},
        {"--mqtt mqtt://user:pw@broker", "the MQTT URL must not hold a user or password"},
        {"--mqtt mqtt://broker --mqtt-user u --mqtt-password-file /nonexistent/pw",
         "cannot read the MQTT password file /nonexistent/pw"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunKorvale(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2) << c.arguments;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.arguments << ": " << outcome.err;
        EXPECT_TRUE(outcome.out.empty());
    }
}

TEST(KorvaleProgram, AFileThatIsNoRecordingIsRefusedBeforeTheWindowOpens)
{
    ScratchDirectory directory;
    const std::string path = directory.file("notes.txt");
    std::ofstream(path) << "not a recording\n";
    const Outcome outcome = RunKorvale("-i " + path + " -i " + path);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("cannot use " + path), std::string::npos) << outcome.err;
}

TEST(KorvaleProgram, ADeviceThatMatchesNothingIsAUsageErrorListingTheDevices)
{
    ScratchDirectory directory;
    const std::string recording = directory.file("rec.wav");
    ASSERT_EQ(RunProgram(KORVALE_TONE, {"--gap", "500", recording, "0A2D96"}).exitCode, 0);
    const Outcome outcome = RunKorvale("--input " + recording + " --device rec.flac");
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("korvale: no input device's name contains \"rec.flac\"; the devices are "),
              std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("\"rec.wav\""), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(directory.file("registry"))) << "no window was opened";
}

// The record kinds of the daily log in the directory, in order (none while there is no log).
std::vector<std::string> LogKinds(const std::string& directory)
{
    std::vector<std::string> kinds;
    const std::string log = LogFile(directory);
    for (const std::string& line : Lines(log.empty() ? std::string() : ReadFileText(log))) {
        std::size_t at = 0;
        for (int comma = 0; comma < 3 && at != std::string::npos; ++comma)
            at = line.find(',', at == 0 ? 0 : at + 1);
        if (at != std::string::npos)
            kinds.push_back(line.substr(at + 1, line.find_first_of(" ,\r", at + 1) - at - 1));
    }
    return kinds;
}

// Runs korvale on the offscreen platform, its log in `logs`, until the log holds `records`
// records (at most a minute); then ends it and gives the log's record kinds.
std::vector<std::string> RunWindowUntil(std::vector<std::string> arguments, const ScratchDirectory& directory,
                                        const std::string& logs, std::size_t records)
{
    std::filesystem::create_directory(logs);
    arguments.insert(arguments.end(), {"--log-dir", logs});
    RunningProgram korvale(KORVALE_PROGRAM, arguments,
                           {{"QT_QPA_PLATFORM", "offscreen"}, {"KORVALE_REGISTRY", directory.file("registry")}});
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<std::string> kinds;
    while ((kinds = LogKinds(logs)).size() < records && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    korvale.sendSignal(SIGTERM);
    korvale.finish();
    return kinds;
}

std::string StoredSetting(const ScratchDirectory& directory, const std::string& name)
{
    return ReadFileText(directory.file("registry/HKEY_LOCAL_MACHINE/Software/Brellmoor/KORVALE/" + name));
}

// korvale --input rec.wav --device rec.wav --threshold 9 --start decodes the recording on its
// own and remembers the device and the threshold: the next start, given neither, chooses the
// same recording again, though another one is listed first.
TEST(KorvaleProgram, TheGivenDeviceIsStartedOnItsOwnAndRememberedForTheNextStart)
{
    ScratchDirectory directory;
    const std::string recording = directory.file("rec.wav"), other = directory.file("a.wav");
    ASSERT_EQ(RunProgram(KORVALE_TONE, {"--gap", "500", recording, "0A2D96"}).exitCode, 0);
    ASSERT_EQ(RunProgram(KORVALE_TONE, {"--gap", "500", other, "112233"}).exitCode, 0);
    const std::string firstLogs = directory.file("logs1"), nextLogs = directory.file("logs2");
    EXPECT_EQ(
        RunWindowUntil({"--input", other, "--input", recording, "--device", "rec.wav", "--threshold", "9", "--start"},
                       directory, firstLogs, 3),
        (std::vector<std::string>{"Open", "Start", "Data"}));
    EXPECT_NE(ReadFileText(LogFile(firstLogs)).find(",0A2D96,"), std::string::npos);
    EXPECT_EQ(StoredSetting(directory, "DeviceName"), "rec.wav");
    EXPECT_EQ(StoredSetting(directory, "ThresholdFactor"), "9");

    EXPECT_EQ(RunWindowUntil({"--input", other, "--input", recording, "--start"}, directory, nextLogs, 3),
              (std::vector<std::string>{"Open", "Start", "Data"}));
    EXPECT_NE(ReadFileText(LogFile(nextLogs)).find(",0A2D96,"), std::string::npos);
    EXPECT_EQ(StoredSetting(directory, "ThresholdFactor"), "9");
}

// korvale --input udp:PORT offers UDP audio as a device: started on its own, it decodes a frame
// sent at real time at 48 kHz (-r), tells where it listens and tells of the datagram it dropped
// for holding half a sample as it comes.
TEST(KorvaleProgram, UdpAudioGivenWithInputIsADeviceThatDecodesWhatIsSent)
{
    ScratchDirectory directory;
    const std::string logs = directory.file("logs");
    std::filesystem::create_directory(logs);
    const std::uint16_t port = FreePort(false);
    ASSERT_NE(port, 0);
    const std::string input = "udp:" + std::to_string(port);
    RunningProgram korvale(KORVALE_PROGRAM,
                           {"--input", input, "-r", "48000", "--device", input, "--start", "--log-dir", logs},
                           {{"QT_QPA_PLATFORM", "offscreen"}, {"KORVALE_REGISTRY", directory.file("registry")}});
    ASSERT_TRUE(korvale.waitForOutput(input + ": listening on 127.0.0.1:" + std::to_string(port), 30000));
    tonegen::ToneOptions tones;
    tones.sampleRate = 48000;
    tones.frameGapMs = 500;
    std::vector<std::int16_t> samples = MakeTones(tones, "0A2D96");
    samples.resize(samples.size() + 48000, 0); // a second of silence after the last key
    const LoopbackSocket sender(false);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The window's capture is started once the log has its Start.
    while (LogKinds(logs).size() < 2 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SendAudio(sender, port, samples, 48000, 1, 10, {std::vector<unsigned char>(3, 0)});
    EXPECT_TRUE(
        korvale.waitForOutput(input + ": a datagram of 3 bytes is not a whole number of 16-bit samples", 30000));
    while (LogKinds(logs).size() < 3 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    korvale.sendSignal(SIGTERM);
    korvale.finish();
    EXPECT_EQ(LogKinds(logs), (std::vector<std::string>{"Open", "Start", "Data"}));
    EXPECT_NE(ReadFileText(LogFile(logs)).find(",0A2D96,"), std::string::npos);
}

} // namespace
