#include "log/event_log.h"

#include "event_log_fixture.h"
#include "support/file_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

using namespace std::chrono_literals;

namespace {

using namespace eventlogtest;

TEST_F(EventLog, WritesEveryRecordKindToTheByte)
{
    open();
    at(9, 27, 10, 4);
    eventlog::WriteStartRecord(*context);
    at(9, 31, 2, 250);
    eventlog::WriteDataRecord(*context, "0A2D96", SampleBytes, SampleValues);
    at(9, 40, 0, 120);
    eventlog::WriteStopRecord(*context);
    at(9, 40, 5, 7);
    eventlog::CloseEventLog(*context);
    EXPECT_EQ(context->logFile, nullptr);
    EXPECT_TRUE(window.messageBoxes().empty());
    EXPECT_EQ(logText(),
              "KORVALE v1.1,20050314 09:26:53.589,UTC,Open   \r\n"
              "KORVALE v1.1,20050314 09:27:10.004,UTC,Start  \r\n"
              "KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0\r\n"
              "KORVALE v1.1,20050314 09:40:00.120,UTC,Stop  \r\n"
              "KORVALE v1.1,20050314 09:40:05.007,UTC,Close  \r\n");
}

struct DataLine {
    const char* what;
    const char* text;
    std::int32_t bytes[5];
    double values[5];
    const char* fields; // everything after the kind field
};

std::ostream& operator<<(std::ostream& out, const DataLine& test) { return out << test.what; }

class DataLines : public EventLog, public testing::WithParamInterface<DataLine> {};

TEST_P(DataLines, FormatBytesInThreeColumnsAndValuesWithFourDigits)
{
    open();
    eventlog::WriteDataRecord(*context, GetParam().text, GetParam().bytes, GetParam().values);
    const std::string text = logText();
    const std::string data =
        "KORVALE v1.1,20050314 09:26:53.589,UTC,Data   ," + std::string(GetParam().fields) + "\r\n";
    ASSERT_GE(text.size(), data.size());
    EXPECT_EQ(text.substr(text.size() - data.size()), data);
}

INSTANTIATE_TEST_SUITE_P(, DataLines,
                         testing::Values(DataLine{"OneParameter",
                                                  "5A",
                                                  {165, 0, 0, 0, 0},
                                                  {21.49052, 0, 0, 0, 0},
                                                  "5A,165,  0,  0,  0,  0,21.49,0,0,0,0"},
                                         DataLine{"ByteWidths",
                                                  "0000C3FFFF",
                                                  {0, 60, 255, 9, 100},
                                                  {0, 0, 0, 0, 0},
                                                  "0000C3FFFF,  0, 60,255,  9,100,0,0,0,0,0"},
                                         DataLine{"ExponentForms",
                                                  "",
                                                  {0, 0, 0, 0, 0},
                                                  {25500, -0.00175, 44.78252, -143.667, 0.0000153},
                                                  ",  0,  0,  0,  0,  0,2.55E+004,-0.00175,44.78,-143.7,1.53E-005"}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(EventLog, TwoRunsOfOneDayAppendToOneFile)
{
    open();
    eventlog::CloseEventLog(*context);
    at(10, 0, 0, 0);
    open();
    eventlog::CloseEventLog(*context);
    EXPECT_EQ(logText(),
              "KORVALE v1.1,20050314 09:26:53.589,UTC,Open   \r\n"
              "KORVALE v1.1,20050314 09:26:53.589,UTC,Close  \r\n"
              "KORVALE v1.1,20050314 10:00:00.000,UTC,Open   \r\n"
              "KORVALE v1.1,20050314 10:00:00.000,UTC,Close  \r\n");
}

TEST_F(EventLog, ARunPastMidnightStaysInTheFileOfItsFirstDay)
{
    at(23, 59, 59, 500);
    open();
    at(23, 59, 59, 999);
    eventlog::WriteStartRecord(*context);
    clock.advance(2ms);
    eventlog::WriteStopRecord(*context);
    eventlog::CloseEventLog(*context);
    EXPECT_EQ(logText(),
              "KORVALE v1.1,20050314 23:59:59.500,UTC,Open   \r\n"
              "KORVALE v1.1,20050314 23:59:59.999,UTC,Start  \r\n"
              "KORVALE v1.1,20050315 00:00:00.001,UTC,Stop  \r\n"
              "KORVALE v1.1,20050315 00:00:00.001,UTC,Close  \r\n");
    EXPECT_FALSE(fs::exists(scratch.path() / "KORVALE20050315.csv"));
}

namespace {

// The two days' files of a run opened at 23:59:59.500 that logs a frame at 23:59:59.999 and
// another, with Stop and Close, at 00:00:00.001.
void ExpectTheRunAcrossMidnight(const std::string& firstDay, const std::string& secondDay)
{
    const std::string data = ",UTC,Data   ,0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0\r\n";
    EXPECT_EQ(firstDay,
              "KORVALE v1.1,20050314 23:59:59.500,UTC,Open   \r\n"
              "KORVALE v1.1,20050314 23:59:59.999,UTC,Start  \r\n"
              "KORVALE v1.1,20050314 23:59:59.999"
                  + data);
    EXPECT_EQ(secondDay,
              "KORVALE v1.1,20050315 00:00:00.001" + data
                  + "KORVALE v1.1,20050315 00:00:00.001,UTC,Stop  \r\n"
                    "KORVALE v1.1,20050315 00:00:00.001,UTC,Close  \r\n");
}

} // namespace

// A recording stamped with its own time: each record in the file of its own date, the run's
// records as a run over midnight writes them, each file a log of its own in time order.
TEST_F(EventLog, ALogThatFollowsTheRecordsDatesWritesEachToTheFileOfItsDay)
{
    at(23, 59, 59, 500);
    eventlog::OpenEventLog(*context, &window, LogFileRule{scratch.path().string(), true, {}, {}});
    at(23, 59, 59, 999);
    eventlog::WriteStartRecord(*context);
    eventlog::WriteDataRecord(*context, "0A2D96", SampleBytes, SampleValues);
    clock.advance(2ms);
    eventlog::WriteDataRecord(*context, "0A2D96", SampleBytes, SampleValues);
    eventlog::WriteStopRecord(*context);
    eventlog::CloseEventLog(*context);
    EXPECT_TRUE(window.messageBoxes().empty());
    EXPECT_FALSE(context->logWriteFailed);
    ExpectTheRunAcrossMidnight(logText(), logText("KORVALE20050315.csv"));
}

// A receiver that takes turns with others hands each record's write and each file's close to
// its turn instead: nothing is written until the steps are done, and done in order they write
// the run's records as the log would have, the files kept open by the steps until then.
TEST_F(EventLog, ALogHeldUntilItsTurnWritesEachRecordOnlyWhenItsStepIsDone)
{
    std::vector<std::pair<std::string, LogFileRule::FileStep>> held;
    LogFileRule rule{scratch.path().string(), true, {}, {}};
    rule.holdUntilTurn = [&held](const std::string& path, LogFileRule::FileStep step) {
        held.emplace_back(path, std::move(step));
    };
    at(23, 59, 59, 500);
    eventlog::OpenEventLog(*context, &window, rule);
    at(23, 59, 59, 999);
    eventlog::WriteStartRecord(*context);
    eventlog::WriteDataRecord(*context, "0A2D96", SampleBytes, SampleValues);
    clock.advance(2ms);
    eventlog::WriteDataRecord(*context, "0A2D96", SampleBytes, SampleValues);
    eventlog::WriteStopRecord(*context);
    eventlog::CloseEventLog(*context);
    EXPECT_EQ(context->logFile, nullptr);
    EXPECT_EQ(logText(), "") << "nothing written before its turn";
    EXPECT_EQ(logText("KORVALE20050315.csv"), "");
    const std::string first = scratch.path().string() + "/KORVALE20050314.csv";
    const std::string second = scratch.path().string() + "/KORVALE20050315.csv";
    std::vector<std::string> paths;
    for (const auto& step : held)
        paths.push_back(step.first);
    EXPECT_EQ(paths, (std::vector<std::string>{first, first, first, first, second, second, second, second}))
        << "Open, Start, Data and the first day's close; Data, Stop, Close and the second day's close";
    for (const auto& step : held) {
        std::string reason;
        EXPECT_TRUE(step.second(reason)) << reason;
    }
    ExpectTheRunAcrossMidnight(logText(), logText("KORVALE20050315.csv"));
    EXPECT_TRUE(window.messageBoxes().empty());
}

// The next day's file is one the run must not write (one of its inputs), or cannot be opened:
// that day's records are lost and the first loss is told, naming the file; nothing is written
// over it, and the earlier day keeps its records.
TEST_F(EventLog, ADayWhoseFileIsRefusedOrCannotBeOpenedLosesItsRecordsAndTellsItOnce)
{
    const std::string nextDay = scratch.path().string() + "/KORVALE20050315.csv"; // as the log names it
    const struct {
        const char* what;
        std::function<void()> plant;
        std::string reason; // what the message tells after the path; empty: the system's reason
    } cases[] = {
        {"refused", [&] { std::ofstream(nextDay) << "the recording"; }, "it is the recording"},
        {"a directory", [&] { fs::create_directory(nextDay); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        platform::HeadlessDialog dialog;
        context->MainWindowHandle = &dialog;
        const auto refusal = [&, refuses = !c.reason.empty()](const std::string& path) {
            return refuses && path == nextDay ? c.reason : std::string();
        };
        at(23, 59, 59, 999);
        eventlog::OpenEventLog(*context, &dialog, LogFileRule{scratch.path().string(), true, refusal, {}});
        eventlog::WriteStartRecord(*context);
        clock.advance(2ms);
        eventlog::WriteDataRecord(*context, "0A2D96", SampleBytes, SampleValues);
        eventlog::WriteStopRecord(*context);
        eventlog::CloseEventLog(*context);
        ASSERT_EQ(dialog.messageBoxes().size(), 1u);
        const std::string told = "Could not write to log file\n" + nextDay + ": ";
        EXPECT_EQ(dialog.messageBoxes()[0].text.substr(0, told.size()), told);
        if (!c.reason.empty()) {
            EXPECT_EQ(dialog.messageBoxes()[0].text, told + c.reason);
        }
        EXPECT_GT(dialog.messageBoxes()[0].text.size(), told.size()) << "the reason follows";
        EXPECT_TRUE(context->logWriteFailed);
        EXPECT_EQ(logText(),
                  "KORVALE v1.1,20050314 23:59:59.999,UTC,Open   \r\n"
                  "KORVALE v1.1,20050314 23:59:59.999,UTC,Start  \r\n");
        if (!c.reason.empty()) {
            EXPECT_EQ(ReadFile(nextDay), "the recording");
        }
        fs::remove_all(nextDay);
        fs::remove(logPath());
        context->MainWindowHandle = nullptr;
    }
}

TEST_F(EventLog, TheRuleIsAskedOfTheFirstFileToo)
{
    std::vector<std::string> asked;
    const auto refusal = [&](const std::string& path) {
        asked.push_back(path);
        return std::string("it is the recording");
    };
    eventlog::OpenEventLog(*context, &window, LogFileRule{scratch.path().string(), false, refusal, {}});
    EXPECT_EQ(context->logFile, nullptr);
    const std::string path = scratch.path().string() + "/KORVALE20050314.csv"; // as the log names it
    EXPECT_EQ(asked, std::vector<std::string>{path});
    expectOneWarning("Could not open log file\n" + path + ": it is the recording");
    EXPECT_FALSE(fs::exists(logPath()));
}

// Each reading of this clock is one millisecond later than the one before.
class TickingClock final : public platform::Clock {
public:
    explicit TickingClock(sys_time<milliseconds> start) : next_(start) {}
    std::uint32_t tickCount() override { return 0; }
    platform::SystemTime utcNow() override
    {
        const auto now = next_;
        next_ += 1ms;
        return platform::ToSystemTime(now);
    }

private:
    sys_time<milliseconds> next_;
};

TEST_F(EventLog, TheFileNameAndTheOpenRecordShareOneReading)
{
    TickingClock ticking(Utc(2005, 3, 14, 23, 59, 59, 999));
    ClockScope installedTicking{ticking};
    open();
    eventlog::CloseEventLog(*context);
    EXPECT_EQ(logText(),
              "KORVALE v1.1,20050314 23:59:59.999,UTC,Open   \r\n"
              "KORVALE v1.1,20050315 00:00:00.000,UTC,Close  \r\n");
}

TEST_F(EventLog, ALogThatCannotBeOpenedIsReportedOnceAndThenSkipped)
{
    // Even root cannot create a file below a regular file.
    std::ofstream(scratch.path() / "plain") << "not a directory";
    eventlog::OpenEventLog(*context, &window, (scratch.path() / "plain" / "logs").string());
    EXPECT_EQ(context->logFile, nullptr);
    const std::string prefix =
        "Could not open log file\n" + (scratch.path() / "plain" / "logs").string() + "/KORVALE20050314.csv: ";
    ASSERT_EQ(window.messageBoxes().size(), 1u);
    EXPECT_THAT(window.messageBoxes()[0].text, testing::StartsWith(prefix));
    EXPECT_GT(window.messageBoxes()[0].text.size(), prefix.size()) << "the reason follows";
    EXPECT_EQ(window.messageBoxes()[0].caption, "KORVALE");

    eventlog::WriteStartRecord(*context);
    eventlog::WriteDataRecord(*context, "0A2D96", SampleBytes, SampleValues);
    eventlog::WriteStopRecord(*context);
    eventlog::CloseEventLog(*context);
    eventlog::CloseEventLog(*context);
    EXPECT_EQ(window.messageBoxes().size(), 1u);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(scratch.path()))
        files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<fs::path>{"plain"});
}

// Records written after the log has been removed would land in a file that no longer exists:
// the first is told with the path and the reason, and the run knows it lost records. Windows
// refuses to remove a log while it is open, so nothing is lost there.
TEST_F(EventLog, ALogRemovedWhileOpenIsToldOnce)
{
    context->MainWindowHandle = &window;
    open();
    eventlog::WriteStartRecord(*context);
    ASSERT_TRUE(window.messageBoxes().empty());
    std::error_code removal;
    fs::remove(logPath(), removal);
#ifdef _WIN32
    EXPECT_TRUE(removal) << "the open log cannot be removed";
    eventlog::WriteStopRecord(*context);
    eventlog::CloseEventLog(*context);
    EXPECT_TRUE(window.messageBoxes().empty());
    EXPECT_EQ(Lines(logText()).size(), 4u);
#else
    ASSERT_FALSE(removal) << removal.message();
    eventlog::WriteDataRecord(*context, "0A2D96", SampleBytes, SampleValues);
    eventlog::WriteStopRecord(*context);
    eventlog::CloseEventLog(*context);
    expectOneWarning("Could not write to log file\n" + logPath() + ": " + std::strerror(ENOENT));
    EXPECT_TRUE(context->logWriteFailed);
#endif
}

TEST_F(EventLog, OpensInTheCurrentDirectoryByDefault)
{
    const fs::path previous = fs::current_path();
    fs::current_path(scratch.path());
    eventlog::OpenEventLog(*context, &window);
    eventlog::CloseEventLog(*context);
    fs::current_path(previous);
    EXPECT_EQ(logText(),
              "KORVALE v1.1,20050314 09:26:53.589,UTC,Open   \r\n"
              "KORVALE v1.1,20050314 09:26:53.589,UTC,Close  \r\n");
}

TEST_F(EventLog, OpeningAgainClosesTheOpenLogFirst)
{
    open();
    at(10, 0, 0, 0);
    open();
    eventlog::CloseEventLog(*context);
    EXPECT_EQ(logText(),
              "KORVALE v1.1,20050314 09:26:53.589,UTC,Open   \r\n"
              "KORVALE v1.1,20050314 10:00:00.000,UTC,Close  \r\n"
              "KORVALE v1.1,20050314 10:00:00.000,UTC,Open   \r\n"
              "KORVALE v1.1,20050314 10:00:00.000,UTC,Close  \r\n");
}

TEST(LogFileName, IsTheProductAndTheZeroFilledDate)
{
    EXPECT_EQ(eventlog::LogFileName(2005, 3, 14), "KORVALE20050314.csv");
    EXPECT_EQ(eventlog::LogFileName(999, 12, 1), "KORVALE09991201.csv");
}

} // namespace
