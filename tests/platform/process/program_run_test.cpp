// Running a program as the alarm hook is run: its environment, how it ended (by itself, killed
// after its time limit, or never started), where its output goes, what is left of it after a
// kill, and the check of a program's path before a run.
#include "platform/process/program_run.h"

#include "support/emulator.h"
#include "support/environment_variable.h"
#include "support/scratch_directory.h"
#include "support/test_hook.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#ifdef _WIN32
#include "platform/core/win32/windows_error.h"
#include "windows/running_program.h"

// The system's headers last, after every header of ours.
#include <windows.h>
#else
#include "platform/core/system_error.h"
#include "support/run_program.h"

#include <cerrno>
#endif

using namespace std::chrono_literals;

namespace {

constexpr auto Ample = 60s; // a hook that should end by itself is never killed

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
}

TEST(ProgramRun, GivesTheProgramOurEnvironmentWithItsOwnVariables)
{
    ScratchDirectory scratch;
    const TestHookMode mode("record", scratch.path());
    const EnvironmentVariable inherited("KORVALE_TEST_INHERITED", "from the test");
    const EnvironmentVariable replaced("KORVALE_EVENT", "ours");
    const EnvironmentVariable removed("KORVALE_STATION", "ours");

    const platform::ProgramOutcome outcome = platform::RunProgram(TestHookPath(),
                                                                  {{"KORVALE_EVENT", "alarm"},
                                                                   {"KORVALE_UNIT",
                                                                    "\xC2\xB0"
                                                                    "C"},
                                                                   {"KORVALE_STATION", ""}},
                                                                  Ample);

    ASSERT_TRUE(outcome.started) << outcome.error;
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 0);
    const auto environment = RecordedEnvironment(RecordedRun(scratch.path(), 1));
    EXPECT_EQ(environment.count("KORVALE_TEST_INHERITED") ? environment.at("KORVALE_TEST_INHERITED") : "(absent)",
              "from the test");
    EXPECT_EQ(environment.count("KORVALE_EVENT") ? environment.at("KORVALE_EVENT") : "(absent)", "alarm");
    EXPECT_EQ(environment.count("KORVALE_UNIT") ? environment.at("KORVALE_UNIT") : "(absent)",
              "\xC2\xB0"
              "C");
    EXPECT_EQ(environment.count("KORVALE_STATION"), 0u) << "a variable given empty is left out, ours too";
}

struct EndCase {
    const char* name;
    const char* mode;
    std::chrono::milliseconds timeout;
    bool timedOut;
    int exitCode;
};

void PrintTo(const EndCase& test, std::ostream* out) { *out << test.name; }

class ProgramEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramEnds, AsTheOutcomeSays)
{
    const EndCase& end = GetParam();
    ScratchDirectory scratch;
    const TestHookMode mode(end.mode, scratch.path(), "3");

    const platform::ProgramOutcome outcome = platform::RunProgram(TestHookPath(), {}, end.timeout);

    ASSERT_TRUE(outcome.started) << outcome.error;
    EXPECT_EQ(outcome.timedOut, end.timedOut);
    EXPECT_EQ(outcome.exitCode, end.exitCode);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_TRUE(outcome.error.empty()) << outcome.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramEnds,
                         ::testing::Values(EndCase{"Succeeds", "record", Ample, false, 0},
                                           EndCase{"Fails", "exit", Ample, false, 3},
                                           EndCase{"HangsAndIsKilled", "hang", 200ms, true, -1}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ProgramRun, ProgramThatCannotBeStartedSaysWhyNamingThePath)
{
    KORVALE_SKIP_UNDER_EMULATOR(PosixSpawnCannotFailUnderQemu);
    ScratchDirectory scratch;
    const std::string missing = scratch.file("no-such-hook");

    const platform::ProgramOutcome outcome = platform::RunProgram(missing, {}, Ample);

    EXPECT_FALSE(outcome.started);
    EXPECT_NE(outcome.error.find(missing), std::string::npos) << outcome.error;
}

// A hook's path is taken as UTF-8, as the programs take their arguments on both systems: a
// folder named beyond the system's 8-bit code page holds a hook that is checked and run.
TEST(ProgramRun, APathBeyondTheSystemsCodePageIsCheckedAndRunAsItsCharacters)
{
    ScratchDirectory scratch;
    const std::filesystem::path folder = scratch.path() / std::filesystem::path(u8"\u6E29\u5EA6 \u00B0C"); // 温度 °C
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::filesystem::path copy = folder / std::filesystem::path(KORVALE_TEST_HOOK).filename();
    std::filesystem::copy_file(KORVALE_TEST_HOOK, copy);
    const std::u8string name = copy.u8string();
    const std::string path(name.begin(), name.end());
    const TestHookMode mode("exit", scratch.path(), "4");

    EXPECT_EQ(platform::ExecutableFileError(path), "");
    const platform::ProgramOutcome outcome = platform::RunProgram(path, {}, Ample);

    ASSERT_TRUE(outcome.started) << outcome.error;
    EXPECT_EQ(outcome.exitCode, 4);
}

// From outside, through a program that runs the hook as the receiver does: what the hook
// writes is on the runner's standard error, nothing on its standard output.
TEST(ProgramRun, ProgramsOutputGoesToOurStandardErrorNotOutput)
{
    ScratchDirectory scratch;
    const TestHookMode mode("print", scratch.path());

    const ProgramResult result = RunProgram(TestHookPath(), {"launch", TestHookPath(), "60000"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("the hook's standard output"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("the hook's standard error"), std::string::npos) << result.err;
    EXPECT_TRUE(std::filesystem::exists(RecordedRun(scratch.path(), 1)));
}

struct CheckCase {
    const char* name;
    const char* file;   // in the scratch folder; empty: the test hook
    std::string reason; // in the error; empty: no error
};

void PrintTo(const CheckCase& test, std::ostream* out) { *out << test.name; }

class ExecutableCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ExecutableCheck, NamesThePathAndTheReason)
{
    const CheckCase& check = GetParam();
    ScratchDirectory scratch;
    std::filesystem::create_directory(scratch.path() / "folder");
    WriteFile(scratch.file("notes.txt"), "not a program\n"); // made without execute permission
    const std::string path = *check.file ? scratch.file(check.file) : TestHookPath();

    const std::string error = platform::ExecutableFileError(path);

    if (check.reason.empty()) {
        EXPECT_EQ(error, "");
        return;
    }
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(check.reason), std::string::npos) << error;
}

// A missing file in the system's own words.
#ifdef _WIN32
const CheckCase Missing{"Missing", "no-such-hook", platform::WindowsErrorText(ERROR_FILE_NOT_FOUND)};
const CheckCase NotAProgram{"NotAProgram", "notes.txt", "is not a Windows program"};
#else
const CheckCase Missing{"Missing", "no-such-hook", platform::SystemErrorText(ENOENT)};
const CheckCase NotAProgram{"NotExecutable", "notes.txt", "is not executable"};
#endif

INSTANTIATE_TEST_SUITE_P(Cases, ExecutableCheck,
                         ::testing::Values(Missing, CheckCase{"Folder", "folder", "is a directory"}, NotAProgram,
                                           CheckCase{"AProgram", "", ""}),
                         [](const auto& test) { return std::string(test.param.name); });

#ifndef _WIN32

// A shell script, as a hook on Linux mostly is, run by its first line.
TEST(ProgramRun, RunsAShellScriptWithItsEnvironment)
{
    ScratchDirectory scratch;
    const std::string script = scratch.file("hook.sh");
    WriteFile(script, "#!/bin/sh\nprintf '%s' \"$KORVALE_EVENT $KORVALE_PARAMETER\" > \"$(dirname \"$0\")/seen\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    const platform::ProgramOutcome outcome =
        platform::RunProgram(script, {{"KORVALE_EVENT", "clear"}, {"KORVALE_PARAMETER", "PA Temp"}}, Ample);

    ASSERT_TRUE(outcome.started) << outcome.error;
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(ReadFileText(scratch.file("seen")), "clear PA Temp");
}

// A hook killed after its time limit takes what it started with it: a child left running would
// hold the runner's standard error open, and the reader here would never see its end.
TEST(ProgramRun, KilledProgramTakesWhatItStartedWithIt)
{
    ScratchDirectory scratch;
    const std::string script = scratch.file("hook.sh");
    WriteFile(script, "#!/bin/sh\nsleep 1000 &\necho $! > \"$(dirname \"$0\")/child\"\nwait\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    RunningProgram runner(TestHookPath(), {"launch", script, "300"});

    const bool ended = runner.waitForEnd(60000);
    EXPECT_TRUE(ended) << "the hook's child still holds the stream";
    if (!ended) // so that the test ends
        kill(std::atoi(ReadFileText(scratch.file("child")).c_str()), SIGKILL);
    EXPECT_EQ(runner.finish().exitCode, 99); // the runner's word for killed
}

#endif

} // namespace
