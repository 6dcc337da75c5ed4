// The log as a Linux file: links and FIFOs planted under its name, a disk that fills up, a
// process killed right after a record.
#include "log/event_log.h"

#include "event_log_fixture.h"
#include "support/child_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace eventlogtest;

namespace {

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
    EXPECT_EQ(logText(),
              "KORVALE v1.1,20050314 09:26:53.589,UTC,Open   \r\n"
              "KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0\r\n");
}

} // namespace
