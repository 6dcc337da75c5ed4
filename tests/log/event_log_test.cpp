#include "log/event_log.h"

#include "context/decoder_context.h"
#include "platform/window/headless_window.h"
#include "support/child_process.h"
#include "support/scratch_directory.h"
#include "support/service_scopes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

sys_time<milliseconds> Utc(int year, unsigned month, unsigned day, int hour, int minute, int second, int ms)
{
    return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}} + hours(hour)
        + minutes(minute) + seconds(second) + milliseconds(ms);
}

const std::int32_t SampleBytes[5] = {160, 210, 105, 0, 0};
const double SampleValues[5] = {23.04332, 5.0913, -102.490515, 0, 0};

class EventLog : public testing::Test {
protected:
    // Moves the clock to a moment of 14 March 2005.
    void at(int hour, int minute, int second, int ms)
    {
        clock.setElapsed(Utc(2005, 3, 14, hour, minute, second, ms) - Utc(2005, 3, 14, 9, 26, 53, 589));
    }
    std::string logText(const char* name = "KORVALE20050314.csv") { return ReadFile(scratch.path() / name); }
    std::string logPath() const { return scratch.file("KORVALE20050314.csv"); }
    void open() { eventlog::OpenEventLog(*context, &window, scratch.path().string()); }
    void expectOneWarning(const std::string& text)
    {
        ASSERT_EQ(window.messageBoxes().size(), 1u);
        EXPECT_EQ(window.messageBoxes()[0].text, text);
        EXPECT_EQ(window.messageBoxes()[0].caption, "KORVALE");
        EXPECT_EQ(window.messageBoxes()[0].style, platform::MB_OK | platform::MB_ICONWARNING);
    }

    ScratchDirectory scratch;
    platform::VirtualClock clock{0, Utc(2005, 3, 14, 9, 26, 53, 589)};
    ClockScope installed{clock};
    platform::HeadlessWindow window;
    std::unique_ptr<DecoderContext> context = std::make_unique<DecoderContext>();
};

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
    EXPECT_EQ(logText(), "KORVALE v1.1,20050314 09:26:53.589,UTC,Open   \r\n"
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
    const std::string data = "KORVALE v1.1,20050314 09:26:53.589,UTC,Data   ," + std::string(GetParam().fields) + "\r\n";
    ASSERT_GE(text.size(), data.size());
    EXPECT_EQ(text.substr(text.size() - data.size()), data);
}

INSTANTIATE_TEST_SUITE_P(
    , DataLines,
    testing::Values(DataLine{"OneParameter", "5A", {165, 0, 0, 0, 0}, {21.49052, 0, 0, 0, 0}, "5A,165,  0,  0,  0,  0,21.49,0,0,0,0"},
                    DataLine{"ByteWidths", "0000C3FFFF", {0, 60, 255, 9, 100}, {0, 0, 0, 0, 0}, "0000C3FFFF,  0, 60,255,  9,100,0,0,0,0,0"},
                    DataLine{"ExponentForms", "", {0, 0, 0, 0, 0}, {25500, -0.00175, 44.78252, -143.667, 0.0000153},
                             ",  0,  0,  0,  0,  0,2.55E+004,-0.00175,44.78,-143.7,1.53E-005"}),
    [](const auto& test) { return std::string(test.param.what); });

TEST_F(EventLog, TwoRunsOfOneDayAppendToOneFile)
{
    open();
    eventlog::CloseEventLog(*context);
    at(10, 0, 0, 0);
    open();
    eventlog::CloseEventLog(*context);
    EXPECT_EQ(logText(), "KORVALE v1.1,20050314 09:26:53.589,UTC,Open   \r\n"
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
    EXPECT_EQ(logText(), "KORVALE v1.1,20050314 23:59:59.500,UTC,Open   \r\n"
                         "KORVALE v1.1,20050314 23:59:59.999,UTC,Start  \r\n"
                         "KORVALE v1.1,20050315 00:00:00.001,UTC,Stop  \r\n"
                         "KORVALE v1.1,20050315 00:00:00.001,UTC,Close  \r\n");
    EXPECT_FALSE(fs::exists(scratch.path() / "KORVALE20050315.csv"));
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
    EXPECT_EQ(logText(), "KORVALE v1.1,20050314 23:59:59.999,UTC,Open   \r\n"
                         "KORVALE v1.1,20050315 00:00:00.000,UTC,Close  \r\n");
}

TEST_F(EventLog, ALogThatCannotBeOpenedIsReportedOnceAndThenSkipped)
{
    // Even root cannot create a file below a regular file.
    std::ofstream(scratch.path() / "plain") << "not a directory";
    eventlog::OpenEventLog(*context, &window, (scratch.path() / "plain" / "logs").string());
    EXPECT_EQ(context->logFile, nullptr);
    expectOneWarning("Could not open log file\n" + scratch.file("plain/logs/KORVALE20050314.csv") + ": "
                     + std::strerror(ENOTDIR));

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

// What someone who may write in the log directory could plant under the day's name.
TEST_F(EventLog, OnlyARegularFileIsTakenAsTheLog)
{
    const struct {
        const char* what;
        std::function<void(const fs::path&)> plant;
        const char* reason;
    } cases[] = {
        {"a link to another file", [&](const fs::path& log) { fs::create_symlink(scratch.path() / "victim", log); },
         "it is a symbolic link"},
        {"a dangling link", [](const fs::path& log) { fs::create_symlink("/nonexistent/korvale-victim", log); },
         "it is a symbolic link"},
        {"a FIFO nobody reads", [](const fs::path& log) { ASSERT_EQ(mkfifo(log.c_str(), 0644), 0); },
         "it is not a regular file"},
        {"a directory", [](const fs::path& log) { fs::create_directory(log); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(scratch.path() / "victim") << "precious";
        c.plant(logPath());
        const std::size_t boxesBefore = window.messageBoxes().size();
        open(); // returns at once: nothing waits for a reader of the FIFO
        EXPECT_EQ(context->logFile, nullptr);
        ASSERT_EQ(window.messageBoxes().size(), boxesBefore + 1);
        EXPECT_THAT(window.messageBoxes().back().text,
                    testing::StartsWith("Could not open log file\n" + logPath() + ": " + c.reason));
        EXPECT_EQ(ReadFile(scratch.path() / "victim"), "precious");
        EXPECT_FALSE(fs::exists("/nonexistent/korvale-victim"));
        fs::remove_all(logPath());
    }
}

// The file-size limit stands in for a full disk: the kernel writes what fits, then refuses.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

TEST_F(EventLog, ARecordThatDoesNotFitLeavesNoHalfLineAndTheFirstFailureIsTold)
{
    context->MainWindowHandle = &window;
    open();
    const std::string openRecord = "KORVALE v1.1,20050314 09:26:53.589,UTC,Open   \r\n";
    {
        const FileSizeLimit nearlyFull(openRecord.size() + 40); // the Data record needs more
        at(9, 31, 2, 250);
        eventlog::WriteDataRecord(*context, "0A2D96", SampleBytes, SampleValues);
        at(9, 40, 0, 120);
        eventlog::WriteStopRecord(*context);
        expectOneWarning("Could not write to log file\n" + logPath() + ": " + std::strerror(EFBIG));
        EXPECT_TRUE(context->logWriteFailed);
        EXPECT_EQ(logText(), openRecord);
    }
    at(9, 40, 5, 7); // room again: the records that follow are written
    eventlog::CloseEventLog(*context);
    EXPECT_EQ(window.messageBoxes().size(), 1u);
    EXPECT_TRUE(context->logWriteFailed) << "the run is still known to have lost records";
    EXPECT_EQ(logText(), openRecord + "KORVALE v1.1,20050314 09:40:05.007,UTC,Close  \r\n");
}

TEST_F(EventLog, OpeningAgainForgetsAnEarlierLogsFailure)
{
    context->MainWindowHandle = &window;
    open();
    {
        const FileSizeLimit full(0);
        eventlog::WriteStartRecord(*context);
    }
    ASSERT_TRUE(context->logWriteFailed);
    open();
    EXPECT_FALSE(context->logWriteFailed);
    eventlog::CloseEventLog(*context);
}

TEST_F(EventLog, OpensInTheCurrentDirectoryByDefault)
{
    const fs::path previous = fs::current_path();
    fs::current_path(scratch.path());
    eventlog::OpenEventLog(*context, &window);
    eventlog::CloseEventLog(*context);
    fs::current_path(previous);
    EXPECT_EQ(logText(), "KORVALE v1.1,20050314 09:26:53.589,UTC,Open   \r\n"
                         "KORVALE v1.1,20050314 09:26:53.589,UTC,Close  \r\n");
}

TEST_F(EventLog, OpeningAgainClosesTheOpenLogFirst)
{
    open();
    at(10, 0, 0, 0);
    open();
    eventlog::CloseEventLog(*context);
    EXPECT_EQ(logText(), "KORVALE v1.1,20050314 09:26:53.589,UTC,Open   \r\n"
                         "KORVALE v1.1,20050314 10:00:00.000,UTC,Close  \r\n"
                         "KORVALE v1.1,20050314 10:00:00.000,UTC,Open   \r\n"
                         "KORVALE v1.1,20050314 10:00:00.000,UTC,Close  \r\n");
}

TEST_F(EventLog, AFrameWrittenJustBeforeTheProcessIsKilledIsInTheFile)
{
    const ChildResult child = RunInChild([&] {
        open();
        at(9, 31, 2, 250);
        eventlog::WriteDataRecord(*context, "0A2D96", SampleBytes, SampleValues);
        raise(SIGKILL);
        return 0;
    });
    EXPECT_EQ(child.signal, SIGKILL);
    EXPECT_EQ(logText(), "KORVALE v1.1,20050314 09:26:53.589,UTC,Open   \r\n"
                         "KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0\r\n");
}

TEST(LogFileName, IsTheProductAndTheZeroFilledDate)
{
    EXPECT_EQ(eventlog::LogFileName(2005, 3, 14), "KORVALE20050314.csv");
    EXPECT_EQ(eventlog::LogFileName(999, 12, 1), "KORVALE09991201.csv");
}

} // namespace
