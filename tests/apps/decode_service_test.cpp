// korvale-decode under a service manager: what it tells the socket named in NOTIFY_SOCKET (a
// real AF_UNIX datagram socket, as systemd listens on) — its status, that it is ready once its
// input is open and its log writable, each frame's time, signs of life for a watchdog — and a
// run without NOTIFY_SOCKET that works as before and tells no one.
#include "decoder_run.h"

#include "support/environment_variable.h"
#include "support/notify_socket.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

using testing::Contains;
using testing::Not;

namespace {

class DecodeService : public DecoderRun {
protected:
    // Two frames from korvale-tone, as a station sends them.
    std::string recording() const
    {
        const std::string path = dir.file("station.wav");
        const ProgramResult made = RunProgram(Tone, {"--gap", "6s", path, "0A2D96", "D92D76"}, environment());
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return path;
    }

    // korvale-decode with the service manager's variables added to the test's environment.
    ProgramResult decodeAsService(std::vector<std::pair<std::string, std::string>> variables,
                                  std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {"--log-dir", dir.path().string()});
        for (const auto& variable : environment())
            variables.push_back(variable);
        return RunProgram(Decoder, arguments, variables);
    }

    NotifySocket manager;
    const EnvironmentVariable noManager{"NOTIFY_SOCKET", nullptr}; // none but the test's own
    const EnvironmentVariable noWatchdog{"WATCHDOG_USEC", nullptr};
    const EnvironmentVariable noWatchdogPid{"WATCHDOG_PID", nullptr};
};

std::size_t IndexOf(const std::vector<std::string>& messages, const std::string& message)
{
    return static_cast<std::size_t>(std::find(messages.begin(), messages.end(), message) - messages.begin());
}

TEST_F(DecodeService, TellsTheManagerItIsReadyThenEachFramesTime)
{
    const std::string path = recording();
    const ProgramResult run = decodeAsService({{"NOTIFY_SOCKET", manager.path()}}, {path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> frames = Lines(run.out);
    ASSERT_EQ(frames.size(), 2u) << run.out;
    const std::vector<std::string>& told = manager.sent();
    const std::size_t ready = IndexOf(told, "READY=1");
    ASSERT_LT(ready, told.size()) << testing::PrintToString(told);
    ASSERT_GE(told.size(), 4u) << testing::PrintToString(told);
    EXPECT_EQ(told.front(), "STATUS=Waiting for the first frame") << "before the first frame, and before ready";
    EXPECT_EQ(told.end()[-2], "STATUS=Last frame at " + frames[0].substr(0, frames[0].find(' ')));
    EXPECT_EQ(told.back(), "STATUS=Last frame at " + frames[1].substr(0, frames[1].find(' ')));
    EXPECT_LT(ready, told.size() - 2) << "ready before the frames";
    EXPECT_THAT(told, Not(Contains("WATCHDOG=1"))) << "no watchdog asked for";
}

TEST_F(DecodeService, SignsOfLifeForAWatchdog)
{
    const std::string path = recording();
    const ProgramResult run =
        decodeAsService({{"NOTIFY_SOCKET", manager.path()}, {"WATCHDOG_USEC", "30000000"}}, {"--no-log", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string>& told = manager.sent();
    ASSERT_THAT(told, Contains("READY=1"));
    EXPECT_EQ(IndexOf(told, "WATCHDOG=1"), IndexOf(told, "READY=1") + 1) << testing::PrintToString(told);
}

TEST_F(DecodeService, NoReadinessForARunThatCannotStart)
{
    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } cases[] = {
        {"an input that cannot be opened", {"--no-log", dir.file("none.wav")}},
        {"a log that cannot be written", {"--log-dir", dir.file("none/logs"), "station.wav"}},
    };
    const std::string path = recording();
    for (const auto& c : cases) {
        NotifySocket caseManager;
        std::vector<std::string> arguments = c.arguments;
        std::replace(arguments.begin(), arguments.end(), std::string("station.wav"), path);
        const ProgramResult run = RunProgram(Decoder, arguments, {{"NOTIFY_SOCKET", caseManager.path()}});
        EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.err;
        EXPECT_THAT(caseManager.sent(), Not(Contains("READY=1"))) << c.what;
    }
}

TEST_F(DecodeService, WithoutNotifySocketTheRunTellsNoOne)
{
    const std::string path = recording();
    const ProgramResult run = decodeAsService({{"WATCHDOG_USEC", "30000000"}}, {path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out).size(), 2u) << run.out;
    EXPECT_EQ(DataRecords(dir.path().string()).size(), 2u);
    EXPECT_THAT(manager.sent(), testing::IsEmpty());
}

} // namespace
