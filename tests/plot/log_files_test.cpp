#include "plot/log_files.h"

#include "support/daily_log_text.h"
#include "support/scratch_directory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using namespace std::chrono;
using testing::ElementsAre;

namespace {

std::string DataLine(const char* stamp, const char* frame, const char* bytes, const char* values)
{
    return std::string("KORVALE v1.1,") + stamp + ",UTC,Data   ," + frame + "," + bytes + "," + values + "\r\n";
}

const std::string Day1 = "KORVALE v1.1,20261222 23:59:50.000,UTC,Open   \r\n"
    + DataLine("20261222 23:59:58.000", "0A", "160,  0,  0,  0,  0", "23.04,0,0,0,0")
    + DataLine("20261223 00:00:04.000", "1A", "161,  0,  0,  0,  0", "22.73,0,0,0,0");
const std::string Day2 = DataLine("20261223 00:00:01.000", "2A", "162,  0,  0,  0,  0", "22.42,0,0,0,0")
    + DataLine("20261223 00:00:04.000", "3A", "163,  0,  0,  0,  0", "22.11,0,0,0,0");

std::vector<std::string> Frames(const std::vector<plot::DataRecord>& records)
{
    std::vector<std::string> frames;
    for (const plot::DataRecord& record : records)
        frames.push_back(record.frame());
    return frames;
}

class LogFiles : public testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text)
    {
        std::ofstream(scratch.file(name), std::ios::binary) << text;
        return scratch.file(name);
    }
    ScratchDirectory scratch;
};

TEST(IsDailyLogName, IsTheProductTheDateAndCsv)
{
    EXPECT_TRUE(plot::IsDailyLogName("KORVALE20261222.csv"));
    for (const char* name : {"KORVALE2026122.csv", "KORVALE202612222.csv", "korvale20261222.csv", "KORVALE20261222.CSV",
                             "KORVALE2026122x.csv", "KORVALE20261222.csv~", "x.csv"})
        EXPECT_FALSE(plot::IsDailyLogName(name)) << name;
}

TEST_F(LogFiles, ADirectoryGivesItsDailyLogsInDateOrder)
{
    write("KORVALE20261223.csv", Day2);
    write("KORVALE20261222.csv", Day1);
    write("notes.csv", "not a log");
    std::filesystem::create_directory(scratch.path() / "KORVALE20261224.csv");
    std::string error;
    const auto logs = plot::FindLogs({scratch.path().string()}, error);
    ASSERT_TRUE(logs) << error;
    EXPECT_THAT(*logs, ElementsAre(scratch.file("KORVALE20261222.csv"), scratch.file("KORVALE20261223.csv")));
}

TEST_F(LogFiles, AFileNamedTwiceIsReadOnce)
{
    const std::string day1 = write("KORVALE20261222.csv", Day1);
    const std::string other = write("other.log", Day2);
    std::string error;
    const auto logs = plot::FindLogs({other, day1, scratch.path().string(), scratch.file("./other.log")}, error);
    ASSERT_TRUE(logs) << error;
    EXPECT_THAT(*logs, ElementsAre(other, day1));
}

TEST_F(LogFiles, ADirectoryWithoutDailyLogsIsAnError)
{
    write("notes.csv", "");
    std::string error;
    EXPECT_FALSE(plot::FindLogs({scratch.path().string()}, error));
    EXPECT_EQ(error, "the directory " + scratch.path().string() + " holds no daily log (KORVALEyyyymmdd.csv)");
}

TEST_F(LogFiles, TwoDaysMergeInTimeOrderAcrossMidnight)
{
    std::string error;
    const auto records =
        plot::LoadLogs({write("KORVALE20261222.csv", Day1), write("KORVALE20261223.csv", Day2)}, error);
    ASSERT_TRUE(records) << error;
    // 1A and 3A share a millisecond: the first log's record comes first.
    EXPECT_THAT(Frames(*records), ElementsAre("0A", "2A", "1A", "3A"));
}

TEST_F(LogFiles, TheFirstLogThatFailsStopsTheLoad)
{
    const std::string good = write("KORVALE20261222.csv", Day1);
    const std::string bad = write("KORVALE20261223.csv", Day2 + "garbage\r\n");
    std::string error;
    EXPECT_FALSE(plot::LoadLogs({good, bad}, error));
    EXPECT_EQ(error, bad + ": line 3 is not a KORVALE log record: it does not start with \"KORVALE v1.1,\"");
    std::string missing;
    EXPECT_FALSE(plot::LoadLogs({good, scratch.file("missing.csv")}, missing));
    EXPECT_THAT(missing, testing::StartsWith("cannot read " + scratch.file("missing.csv") + ": "));
    EXPECT_GT(missing.size(), ("cannot read " + scratch.file("missing.csv") + ": ").size())
        << "the system's reason follows";
}

TEST(KeepBetween, KeepsFromTheStartUpToButNotIncludingTheEnd)
{
    std::string error;
    const auto log = plot::ParseDailyLog(Day1 + Day2, "log", error);
    ASSERT_TRUE(log) << error;
    const plot::UtcTime midnight{sys_days{year{2026} / 12 / 23}};
    struct Case {
        std::optional<plot::UtcTime> from;
        std::optional<plot::UtcTime> to;
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {"0A", "1A", "2A", "3A"}},
        {midnight, std::nullopt, {"1A", "2A", "3A"}},
        {std::nullopt, midnight, {"0A"}},
        {midnight + seconds{1}, midnight + seconds{4}, {"2A"}},
        {midnight + seconds{5}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        std::vector<plot::DataRecord> records = *log;
        plot::KeepBetween(records, c.from, c.to);
        EXPECT_EQ(Frames(records), c.frames);
    }
}

} // namespace
