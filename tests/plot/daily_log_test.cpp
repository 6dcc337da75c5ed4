#include "plot/daily_log.h"

#include "context/decoder_context.h"
#include "log/event_log.h"
#include "support/daily_log_text.h"
#include "support/file_text.h"
#include "support/scratch_directory.h"
#include "support/service_scopes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono;
using plot::ParsedLine;
using testing::HasSubstr;

namespace {

constexpr char SampleData[] =
    "KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0";

plot::UtcTime Utc(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms)
{
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

TEST(ParseLogLine, ReadsADataRecord)
{
    const ParsedLine parsed = plot::ParseLogLine(SampleData);
    ASSERT_EQ(parsed.kind, ParsedLine::Kind::Data) << parsed.error;
    EXPECT_EQ(parsed.data.time, Utc(2005, 3, 14, 9, 31, 2, 250));
    EXPECT_EQ(parsed.data.frame(), "0A2D96");
    EXPECT_EQ(parsed.data.parameterCount(), 3u);
    EXPECT_EQ(parsed.data.bytes, (std::array<std::uint8_t, 5>{160, 210, 105, 0, 0}));
    EXPECT_EQ(parsed.data.values, (std::array<double, 5>{23.04, 5.091, -102.5, 0, 0}));
}

TEST(ParseLogLine, ReadsEveryFormOfValueAndByteTheLogWrites)
{
    const ParsedLine parsed = plot::ParseLogLine("KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0000C3FFFF,  0,  0, "
                                                 "60,255,255,2.55E+004,-0.00175,1.53E-005,INF,-NAN");
    ASSERT_EQ(parsed.kind, ParsedLine::Kind::Data) << parsed.error;
    EXPECT_EQ(parsed.data.bytes, (std::array<std::uint8_t, 5>{0, 0, 60, 255, 255}));
    EXPECT_DOUBLE_EQ(parsed.data.values[0], 25500.0);
    EXPECT_DOUBLE_EQ(parsed.data.values[1], -0.00175);
    EXPECT_DOUBLE_EQ(parsed.data.values[2], 1.53e-5);
    EXPECT_TRUE(std::isinf(parsed.data.values[3]));
    EXPECT_TRUE(std::isnan(parsed.data.values[4]));
}

TEST(ParseLogLine, PassesOverTheOtherKinds)
{
    for (const char* line :
         {"KORVALE v1.1,20050314 09:26:53.589,UTC,Open   ", "KORVALE v1.1,20050314 09:27:10.004,UTC,Start  ",
          "KORVALE v1.1,20050314 09:40:00.120,UTC,Stop  ", "KORVALE v1.1,20050314 09:40:05.007,UTC,Close  "}) {
        const ParsedLine parsed = plot::ParseLogLine(line);
        EXPECT_EQ(parsed.kind, ParsedLine::Kind::Event) << line << ": " << parsed.error;
    }
}

TEST(ParseLogLine, SaysWhyALineIsNoRecord)
{
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"KORVALE v1.1,20050314 09:40:00.120,UTC,Stop   ",
         "the kind \"Stop   \" is none of \"Open   \", \"Start  \", \"Stop  \", \"Data   \", \"Close  \""},
        {"KORVALE v1.1,20050314 09:26:53.589,UTC,Open", "the kind \"Open\" is none of"},
        {"KORVALE v1.1,20050314 09:26:53.589,UTC,Open   ,x", "this Open record has 5 fields, not 4"},
        {"2026-12-22T01:24:15.605Z 0A1D96 PA Temp=23.04 \xB0"
         "C",
         "it does not start with \"KORVALE v1.1,\""},
        {"KORVALE v1.0,20050314 09:26:53.589,UTC,Open   ", "it does not start with \"KORVALE v1.1,\""},
        {"KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,210,105,  0,  0,23.04,5.091",
         "this Data record has 12 fields, not 15"},
        {"KORVALE v1.1,20050314 09:31", "it ends after 2 fields"},
        {"KORVALE v1.1,20050314 09:26:53,UTC,Open   ",
         "the time stamp \"20050314 09:26:53\" is not a date and time yyyymmdd hh:mm:ss.mmm"},
        {"KORVALE v1.1,20050314 09:26:53.589,CET,Open   ", "the time zone is \"CET\", not \"UTC\""},
        {"KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D9,160,210,105,  0,  0,23.04,5.091,-102.5,0,0",
         "the frame \"0A2D9\" is not up to 5 bytes of two hexadecimal digits"},
        {"KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0a2d96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0",
         "the frame \"0a2d96\" is not"},
        {"KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,210,105,0,  0,23.04,5.091,-102.5,0,0",
         "raw byte 4 \"0\" is not 0 to 255 in three columns"},
        {"KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,210,105,  0,256,23.04,5.091,-102.5,0,0",
         "raw byte 5 \"256\" is not 0 to 255 in three columns"},
        {"KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,210,105,  0,000,23.04,5.091,-102.5,0,0",
         "raw byte 5 \"000\" is not"},
        {"KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,211,105,  0,  0,23.04,5.091,-102.5,0,0",
         "raw byte 2 is 211, but the frame \"0A2D96\" gives 210"},
        {"KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,210,105,  1,  0,23.04,5.091,-102.5,0,0",
         "raw byte 4 is 1, but the frame \"0A2D96\" gives 0"},
        {"KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5x,0,0",
         "value 3 \"-102.5x\" is not a number"},
        {"KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,210,105,  0,  0,23.04,,-102.5,0,0",
         "value 2 \"\" is not a number"},
        {"KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,210,105,  0,  0,+23.04,5.091,-102.5,0,0",
         "value 1 \"+23.04\" is not a number"},
    };
    for (const Case& c : cases) {
        const ParsedLine parsed = plot::ParseLogLine(c.line);
        EXPECT_EQ(parsed.kind, ParsedLine::Kind::Invalid) << c.line;
        EXPECT_THAT(parsed.error, HasSubstr(c.reason)) << c.line;
    }
}

TEST(ParseLogLine, ShowsOtherBytesOfAFieldAsHexadecimal)
{
    const ParsedLine parsed = plot::ParseLogLine("KORVALE v1.1,20050314 09:26:53.589,\xB0\x01,Open   ");
    EXPECT_EQ(parsed.error, "the time zone is \"\\xB0\\x01\", not \"UTC\"");
}

TEST(ParseLogLine, ShowsALongFieldCutShort)
{
    const std::string zone(41, 'Z');
    const ParsedLine parsed = plot::ParseLogLine("KORVALE v1.1,20050314 09:26:53.589," + zone + ",Open   ");
    EXPECT_EQ(parsed.error, "the time zone is \"" + zone.substr(0, 40) + "...\", not \"UTC\"");
}

TEST(ParseDailyLog, KeepsTheDataRecordsInTheOrderOfTheFile)
{
    const std::string text =
        "KORVALE v1.1,20050314 09:26:53.589,UTC,Open   \r\n"
        "KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0\r\n"
        "KORVALE v1.1,20050314 09:40:00.120,UTC,Stop  \r\n"
        "KORVALE v1.1,20050314 09:30:00.000,UTC,Data   ,5A,165,  0,  0,  0,  0,21.49,0,0,0,0\r\n"
        "KORVALE v1.1,20050314 09:40:05.007,UTC,Close  \r\n";
    std::string error;
    const auto records = plot::ParseDailyLog(text, "KORVALE20050314.csv", error);
    ASSERT_TRUE(records) << error;
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].frame(), "0A2D96");
    EXPECT_EQ((*records)[1].frame(), "5A");
    EXPECT_EQ((*records)[1].parameterCount(), 1u);
}

TEST(ParseDailyLog, AnEmptyLogHasNoRecords)
{
    std::string error;
    const auto records = plot::ParseDailyLog("", "KORVALE20050314.csv", error);
    ASSERT_TRUE(records) << error;
    EXPECT_TRUE(records->empty());
}

TEST(ParseDailyLog, NamesTheFileAndTheLineThatIsNoRecord)
{
    const std::string good = std::string(SampleData) + "\r\n";
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"\x89PNG\r\n\x1A\n", "day.csv is not a KORVALE log (line 1: it does not start with \"KORVALE v1.1,\")"},
        {good + good + "KORVALE v1.1,20050314 09:40:00.120,UTC,Stop   \r\n",
         "day.csv: line 3 is not a KORVALE log record: the kind \"Stop   \" is none of"},
        {good + "KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,2",
         "day.csv: line 2 is not a KORVALE log record: it is cut short (the file ends before its CR LF)"},
        {good + std::string(SampleData) + "\n",
         "day.csv: line 2 is not a KORVALE log record: it ends in LF without CR"},
        {good + "\r\n", "day.csv: line 2 is not a KORVALE log record: it does not start with"},
        {"\n", "day.csv is not a KORVALE log (line 1: it ends in LF without CR before it)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(plot::ParseDailyLog(c.text, "day.csv", error)) << c.text;
        EXPECT_THAT(error, testing::StartsWith(c.error)) << c.text;
    }
}

// The reader takes back exactly what the event log writes.
TEST(ParseDailyLog, ReadsWhatTheEventLogWrites)
{
    ScratchDirectory scratch;
    platform::VirtualClock clock{0, Utc(2005, 3, 14, 23, 59, 59, 500)};
    const ClockScope installed{clock};
    auto context = std::make_unique<DecoderContext>();
    eventlog::OpenEventLog(*context, nullptr, scratch.path().string());
    eventlog::WriteStartRecord(*context);
    const std::int32_t bytes[5] = {0, 60, 255, 9, 100};
    const double values[5] = {72.73292, -0.00175, 25500, 44.78252, 1.53e-5};
    clock.advance(750ms);
    eventlog::WriteDataRecord(*context, "00C3FF9046", bytes, values);
    eventlog::WriteStopRecord(*context);
    eventlog::CloseEventLog(*context);

    std::string error;
    const auto records = plot::ParseDailyLog(ReadFileText(scratch.file("KORVALE20050314.csv")), "log", error);
    ASSERT_TRUE(records) << error;
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ((*records)[0].time, Utc(2005, 3, 15, 0, 0, 0, 250));
    EXPECT_EQ((*records)[0].bytes, (std::array<std::uint8_t, 5>{0, 60, 255, 9, 100}));
    EXPECT_EQ((*records)[0].values, (std::array<double, 5>{72.73, -0.00175, 25500, 44.78, 1.53e-5}));
}

} // namespace
