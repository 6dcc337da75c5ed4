// The alarm hook as a run uses it: the test hook program (tests/support/test_hook.cpp) run for
// real for each event, its environment recorded; what goes wrong told; a flood of events bounded
// by the queue, in order, its drops told once; the events that wait run before the hook ends.
#include "cli/outputs/alarm_hook.h"

#include "support/emulator.h"
#include "support/environment_variable.h"
#include "support/scratch_directory.h"
#include "support/test_hook.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr auto Ample = 60s; // a hook that should end by itself is never killed

// What the hook told, collected from its thread.
class Notices {
public:
    cli::AlarmHook::Notice callback()
    {
        return [this](const std::string& text) {
            const std::lock_guard lock(mutex_);
            texts_.push_back(text);
        };
    }
    std::vector<std::string> texts()
    {
        const std::lock_guard lock(mutex_);
        return texts_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

// Waits until the file exists; false when the limit passes first.
bool WaitForFile(const std::filesystem::path& file, std::chrono::seconds limit = 60s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

platform::SystemTime EventTime()
{
    platform::SystemTime utc;
    utc.year = 2026;
    utc.month = 6;
    utc.day = 1;
    utc.hour = 10;
    utc.minute = 2;
    utc.second = 11;
    utc.milliseconds = 320;
    return utc;
}

watch::Event ValueEvent(watch::EventKind kind, double value, std::string frame = "0A2D96")
{
    watch::Event event;
    event.kind = kind;
    event.utc = EventTime();
    event.parameter = "PA Temp";
    event.value = value;
    event.unit = "\xB0"
                 "C"; // Windows-1252, as the parameter table holds it
    event.limit = "<60";
    event.frameText = std::move(frame);
    return event;
}

watch::Event StationEvent(watch::EventKind kind, std::string frame)
{
    watch::Event event;
    event.kind = kind;
    event.utc = EventTime();
    event.frameText = std::move(frame);
    event.silenceSeconds = kind == watch::EventKind::Silent ? 600 : 0;
    return event;
}

using Expected = std::map<std::string, std::optional<std::string>>; // nothing: left out

struct VariablesCase {
    const char* name;
    watch::Event event;
    const char* station;
    Expected expected;
};

void PrintTo(const VariablesCase& test, std::ostream* out) { *out << test.name; }

class AlarmHookVariables : public ::testing::TestWithParam<VariablesCase> {};

TEST_P(AlarmHookVariables, AreInTheProgramsEnvironment)
{
    const VariablesCase& test = GetParam();
    ScratchDirectory scratch;
    const TestHookMode mode("record", scratch.path());
    const EnvironmentVariable ours("KORVALE_STATION", "ours"); // never seen under the hook's name
    Notices notices;
    cli::AlarmHook hook(TestHookPath(), test.station, notices.callback(), Ample);
    ASSERT_TRUE(hook.started());

    hook.onWatchEvent(test.event);

    ASSERT_TRUE(WaitForFile(RecordedRun(scratch.path(), 1)));
    const auto environment = RecordedEnvironment(RecordedRun(scratch.path(), 1));
    for (const auto& [name, value] : test.expected) {
        const auto found = environment.find(name);
        const std::optional<std::string> seen =
            found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
        EXPECT_EQ(seen.value_or("(left out)"), value.value_or("(left out)")) << name;
    }
    EXPECT_EQ(environment.count("KORVALE_TEST_HOOK_MODE"), 1u) << "the rest of our environment is inherited";
}

const std::string Utc = "2026-06-01T10:02:11.320Z";

INSTANTIATE_TEST_SUITE_P(Events, AlarmHookVariables,
                         ::testing::Values(VariablesCase{"Alarm",
                                                         ValueEvent(watch::EventKind::Alarm, 65.25),
                                                         "Hill 4",
                                                         {{"KORVALE_EVENT", "alarm"},
                                                          {"KORVALE_PARAMETER", "PA Temp"},
                                                          {"KORVALE_VALUE", "65.25"},
                                                          {"KORVALE_UNIT",
                                                           "\xC2\xB0"
                                                           "C"},
                                                          {"KORVALE_LIMIT", "<60"},
                                                          {"KORVALE_UTC", Utc},
                                                          {"KORVALE_FRAME", "0A2D96"},
                                                          {"KORVALE_STATION", "Hill 4"}}},
                                           VariablesCase{"Clear",
                                                         ValueEvent(watch::EventKind::Clear, 57.5, "D92D76"),
                                                         "",
                                                         {{"KORVALE_EVENT", "clear"},
                                                          {"KORVALE_PARAMETER", "PA Temp"},
                                                          {"KORVALE_VALUE", "57.5"},
                                                          {"KORVALE_LIMIT", "<60"},
                                                          {"KORVALE_FRAME", "D92D76"},
                                                          {"KORVALE_STATION", std::nullopt}}},
                                           VariablesCase{"Silent",
                                                         StationEvent(watch::EventKind::Silent, ""),
                                                         "Hill 4",
                                                         {{"KORVALE_EVENT", "silent"},
                                                          {"KORVALE_PARAMETER", std::nullopt},
                                                          {"KORVALE_VALUE", std::nullopt},
                                                          {"KORVALE_UNIT", std::nullopt},
                                                          {"KORVALE_LIMIT", std::nullopt},
                                                          {"KORVALE_UTC", Utc},
                                                          {"KORVALE_FRAME", std::nullopt},
                                                          {"KORVALE_STATION", "Hill 4"}}},
                                           VariablesCase{"Heard",
                                                         StationEvent(watch::EventKind::Heard, "B82DB5"),
                                                         "",
                                                         {{"KORVALE_EVENT", "heard"},
                                                          {"KORVALE_PARAMETER", std::nullopt},
                                                          {"KORVALE_VALUE", std::nullopt},
                                                          {"KORVALE_UTC", Utc},
                                                          {"KORVALE_FRAME", "B82DB5"}}}),
                         [](const auto& test) { return std::string(test.param.name); });

// The hook ends when the run does: the events still waiting are run first.
TEST(AlarmHook, RunsTheEventsThatWaitBeforeItEnds)
{
    ScratchDirectory scratch;
    const TestHookMode mode("record", scratch.path());
    Notices notices;
    {
        cli::AlarmHook hook(TestHookPath(), "", notices.callback(), Ample);
        hook.onWatchEvent(ValueEvent(watch::EventKind::Alarm, 61, "000001"));
        hook.onWatchEvent(ValueEvent(watch::EventKind::Clear, 50, "000002"));
        hook.onWatchEvent(ValueEvent(watch::EventKind::Alarm, 62, "000003"));
    }

    for (int run = 1; run <= 3; ++run)
        EXPECT_EQ(RecordedEnvironment(RecordedRun(scratch.path(), run))["KORVALE_FRAME"],
                  "00000" + std::to_string(run));
    EXPECT_FALSE(std::filesystem::exists(RecordedRun(scratch.path(), 4)));
    EXPECT_TRUE(notices.texts().empty()) << notices.texts().front();
}

struct TroubleCase {
    const char* name;
    const char* mode;
    const char* exitCode;
    bool programMissing;
    std::chrono::milliseconds timeout;
    const char* told; // empty: nothing is told
};

void PrintTo(const TroubleCase& test, std::ostream* out) { *out << test.name; }

class AlarmHookTrouble : public ::testing::TestWithParam<TroubleCase> {};

TEST_P(AlarmHookTrouble, IsToldNamingTheProgramAndTheEvent)
{
    const TroubleCase& trouble = GetParam();
    if (trouble.programMissing)
        KORVALE_SKIP_UNDER_EMULATOR(PosixSpawnCannotFailUnderQemu);
    ScratchDirectory scratch;
    const TestHookMode mode(trouble.mode, scratch.path(), trouble.exitCode);
    const std::string program = trouble.programMissing ? scratch.file("no-such-hook") : TestHookPath();
    Notices notices;
    {
        cli::AlarmHook hook(program, "", notices.callback(), trouble.timeout);
        hook.onWatchEvent(ValueEvent(watch::EventKind::Alarm, 65));
    } // the event has been run (and the hook killed, where it hangs)

    const std::vector<std::string> told = notices.texts();
    if (!*trouble.told) {
        EXPECT_TRUE(told.empty()) << told.front();
        return;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(trouble.told), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(program), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("alarm PA Temp"), std::string::npos) << told[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlarmHookTrouble,
    ::testing::Values(TroubleCase{"Succeeds", "record", "0", false, Ample, ""},
                      TroubleCase{"ExitsWithOne", "exit", "1", false, Ample, "ended with exit status 1"},
                      TroubleCase{"HangsPastMilliseconds", "hang", "0", false, 200ms, "was killed after 200 ms"},
                      TroubleCase{"HangsPastSeconds", "hang", "0", false, 1s, "was killed after 1 s"},
                      TroubleCase{"CannotBeStarted", "record", "0", true, Ample, "could not be started"}),
    [](const auto& test) { return std::string(test.param.name); });

// A hook that holds up its queue: the events beyond it are dropped and told once, with their
// count; the rest run in the order they came.
TEST(AlarmHook, FloodIsBoundedByTheQueueAndItsDropsToldOnce)
{
    ScratchDirectory scratch;
    const TestHookMode mode("hold", scratch.path());
    Notices notices;
    const auto frame = [](int event) { return "F" + std::to_string(event); };
    {
        cli::AlarmHook hook(TestHookPath(), "", notices.callback(), Ample, 3);
        hook.onWatchEvent(ValueEvent(watch::EventKind::Alarm, 61, frame(0)));
        ASSERT_TRUE(WaitForFile(RecordedRun(scratch.path(), 1))); // the first is running, held
        for (int event = 1; event <= 8; ++event)                  // three wait, five are dropped
            hook.onWatchEvent(ValueEvent(watch::EventKind::Alarm, 61, frame(event)));
        std::ofstream(scratch.file("release")).put('\n');
        ASSERT_TRUE(WaitForFile(RecordedRun(scratch.path(), 2))); // the queue has room again
        hook.onWatchEvent(ValueEvent(watch::EventKind::Alarm, 61, frame(9)));
    }

    const std::vector<std::string> ran = {frame(0), frame(1), frame(2), frame(3), frame(9)};
    for (std::size_t run = 0; run < ran.size(); ++run)
        EXPECT_EQ(RecordedEnvironment(RecordedRun(scratch.path(), static_cast<int>(run) + 1))["KORVALE_FRAME"],
                  ran[run]);
    EXPECT_FALSE(std::filesystem::exists(RecordedRun(scratch.path(), 6)));
    const std::vector<std::string> told = notices.texts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("5 events dropped"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(TestHookPath()), std::string::npos) << told[0];
}

} // namespace
