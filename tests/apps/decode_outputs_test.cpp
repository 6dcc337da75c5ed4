// korvale-decode's outputs beside its log: never written over an input or the log, replaced
// only when whole, and every failure told with the path and the system's reason.
#include "decoder_run.h"
#include "support/sound_files.h"
#include "support/tone_signals.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// The name the day's log takes now.
std::string TodaysLogName()
{
    const std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    char name[32];
    std::snprintf(name, sizeof name, "KORVALE%04d%02u%02u.csv", static_cast<int>(today.year()),
                  static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()));
    return name;
}

std::vector<std::string> Names(const fs::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Refusal {
    std::vector<std::string> arguments;
    std::string target; // the input the message must name
};

// The program's arguments and the input its refusal must name, made for the day's log name,
// and run; again if the day changed meanwhile, since the program names its log from its own
// reading of the clock.
ProgramResult RunOnOneDay(const std::function<Refusal(const std::string& logName)>& make, std::string& target,
                          const std::vector<std::pair<std::string, std::string>>& environment)
{
    for (;;) {
        const std::string day = TodaysLogName();
        const Refusal refusal = make(day);
        ProgramResult run = RunProgram(Decoder, refusal.arguments, environment);
        target = refusal.target;
        if (TodaysLogName() == day)
            return run;
    }
}

// Each output named onto an input is refused before anything is written: the input keeps its
// bytes and no log is begun.
TEST_F(DecoderRun, AnOutputOntoAnInputIsRefusedAndTheInputStaysWhole)
{
    const std::string recording = dir.file("frames.wav");
    ASSERT_TRUE(WriteSoundFile(recording, MakeTones(Tones(11025, false), "0A2D96"), 1, 11025));
    const std::string before = ReadFileText(recording);
    const std::string logs = dir.file("logs");
    fs::create_directory(logs);
    fs::create_symlink(recording, dir.file("link.wav"));
    const auto fixed = [](std::vector<std::string> arguments, std::string target) {
        return [=](const std::string&) { return Refusal{arguments, target}; };
    };
    const struct {
        const char* what;
        std::function<Refusal(const std::string& logName)> make;
    } cases[] = {
        {"the spectrum onto the recording", fixed({"--no-log", "--spectrum", recording, recording}, recording)},
        {"through another spelling",
         fixed({"--no-log", "--spectrum", dir.file("logs/../frames.wav"), recording}, recording)},
        {"through a link", fixed({"--no-log", "--spectrum", dir.file("link.wav"), recording}, recording)},
        {"the spectrum onto the log to come",
         [&](const std::string& logName) {
             const std::string log = logs + "/" + logName;
             return Refusal{{"--log-dir", logs, "--spectrum", log, recording}, log};
         }},
        {"the log onto a recording that bears its name",
         [&](const std::string& logName) {
             const std::string namedLikeTheLog = dir.file(logName);
             fs::copy_file(recording, namedLikeTheLog, fs::copy_options::skip_existing);
             return Refusal{{"--log-dir", dir.path().string(), namedLikeTheLog}, namedLikeTheLog};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string target;
        const ProgramResult run = RunOnOneDay(c.make, target, environment());
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_THAT(run.err, HasSubstr("refusing to write")) << run.err;
        EXPECT_THAT(run.err, HasSubstr(target));
        EXPECT_TRUE(ReadFileText(recording) == before) << "the recording was changed";
        EXPECT_TRUE(!fs::exists(target) || ReadFileText(target) == before) << target << " was changed";
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(fs::is_empty(logs)) << "no log was begun";
    }
    // The recording on standard input.
    const ProgramResult piped = RunProgram(
        "/bin/sh", {"-c", "exec \"$0\" --no-log --spectrum \"$1\" - <\"$1\"", Decoder, recording}, environment());
    EXPECT_EQ(piped.exitCode, 2) << piped.err;
    EXPECT_THAT(piped.err,
                HasSubstr("refusing to write the spectrum file " + recording
                          + " over the recording that standard input reads"));
    EXPECT_TRUE(ReadFileText(recording) == before) << "the recording was changed";
}

TEST_F(DecoderRun, ASpectrumThatCannotBeWrittenIsToldWithTheReasonAndLeavesTheOldOne)
{
    const std::string recording = dir.file("frames.wav");
    ASSERT_TRUE(WriteSoundFile(recording, MakeTones(Tones(11025, false), "0A2D96"), 1, 11025));
    const std::string spectrum = dir.file("spectrum.csv");
    std::ofstream(spectrum) << "the good spectrum\n";
    const struct {
        const char* what;
        std::string command;
        std::string path;
        int error;
    } cases[] = {
        {"a full disk", "exec \"$0\" --no-log --spectrum /dev/full \"$1\"", "/dev/full", ENOSPC},
        {"the file-size limit", "ulimit -f 8 && exec \"$0\" --no-log --spectrum \"$2\" \"$1\"", spectrum, EFBIG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramResult run = RunProgram("/bin/sh", {"-c", c.command, Decoder, recording, spectrum}, environment());
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(Lines(run.err, "cannot write the spectrum file " + c.path + ": " + std::strerror(c.error)).size(), 1u)
            << run.err;
        EXPECT_EQ(Lines(run.out, " 0A2D96 PA Temp").size(), 1u) << "decoding went on";
    }
    EXPECT_EQ(ReadFileText(spectrum), "the good spectrum\n");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"frames.wav", "registry", "spectrum.csv"}))
        << "no half file left";
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A live run whose output folder goes away: what was decoded is still printed, the loss is told
// with the path and the reason, and the run ends with Stop and Close tried and status 1.
TEST_F(DecoderRun, AFolderRemovedDuringTheRunIsToldForTheLogAndTheSpectrum)
{
    tonegen::ToneOptions options = Tones(11025, false);
    options.frameGapMs = 300;
    const std::vector<std::int16_t> first = MakeTones(options, "0A2D96");
    const std::vector<std::int16_t> second = MakeTones(Tones(11025, false), "112233");
    const std::string out = dir.file("out");
    fs::create_directory(out);
    const std::string spectrum = out + "/spectrum.csv";
    RunningProgram program(Decoder, {"--log-dir", out, "--spectrum", spectrum, "-"}, environment(), true);
    ASSERT_TRUE(program.write(first.data(), first.size() * sizeof(std::int16_t)));
    ASSERT_TRUE(program.waitForOutput(" 0A2D96 PA Temp", 30000));
    const std::string log = LogFile(out);
    fs::remove_all(out);
    ASSERT_TRUE(program.write(second.data(), second.size() * sizeof(std::int16_t)));
    ASSERT_TRUE(program.waitForOutput(" 112233 PA Temp", 30000)) << "decoding went on";
    program.closeInput();
    const ProgramResult& run = program.finish();
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::string reason = std::strerror(ENOENT);
    EXPECT_EQ(Lines(run.err, "Could not write to log file: " + log + ": " + reason).size(), 1u) << run.err;
    EXPECT_EQ(Lines(run.err, "cannot write the spectrum file " + spectrum + ": " + reason).size(), 1u) << run.err;
}

} // namespace
