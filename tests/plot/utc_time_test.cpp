#include "plot/utc_time.h"

#include <gtest/gtest.h>

using namespace std::chrono;
using plot::UtcTime;

namespace {

UtcTime Utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

TEST(ParseLogTime, ReadsTheLogsStamp)
{
    EXPECT_EQ(plot::ParseLogTime("20050314 09:26:53.589"), Utc(2005, 3, 14, 9, 26, 53, 589));
    EXPECT_EQ(plot::ParseLogTime("20240229 23:59:59.999"), Utc(2024, 2, 29, 23, 59, 59, 999));
    EXPECT_EQ(plot::ParseLogTime("20261222 00:00:00.000"), Utc(2026, 12, 22));
}

TEST(ParseLogTime, RefusesWhatTheLogNeverWrites)
{
    for (const char* text :
         {"", "20050314 09:26:53", "20050314 09:26:53.5890", "2005-03-14 09:26:53.589", "20050314T09:26:53.589",
          "20050314 9:26:53.5890", "20051314 09:26:53.589", "20050230 09:26:53.589", "20230229 09:26:53.589",
          "20050314 24:00:00.000", "20050314 09:60:00.000", "20050314 09:26:60.000", "20050314 09:26:5x.589",
          "20050314 09:26:53.-89", "20050014 09:26:53.589", "20050300 09:26:53.589"})
        EXPECT_FALSE(plot::ParseLogTime(text)) << text;
}

TEST(ParseUtcArgument, TakesADateWithAnOptionalTimeOfDay)
{
    struct Case {
        const char* text;
        UtcTime time;
    };
    const Case cases[] = {
        {"2026-12-22", Utc(2026, 12, 22)},
        {"2026-12-22Z", Utc(2026, 12, 22)},
        {"2026-12-22T01:30", Utc(2026, 12, 22, 1, 30)},
        {"2026-12-22 01:30", Utc(2026, 12, 22, 1, 30)},
        {"2026-12-22T01:30:15Z", Utc(2026, 12, 22, 1, 30, 15)},
        {"2026-12-22T01:30:15.250Z", Utc(2026, 12, 22, 1, 30, 15, 250)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plot::ParseUtcArgument(c.text), c.time) << c.text;
}

TEST(ParseUtcArgument, RefusesOtherForms)
{
    for (const char* text : {"", "2026-12", "20261222", "2026-12-22T", "2026-12-22T1:30", "2026-12-22T01",
                             "2026-12-22T01:30:1", "2026-12-22T01:30:15.2", "2026-12-22T01:30+01:00",
                             "2026-12-22T25:00", "2026-02-30", "2026-12-22ZZ", "2026-12-22x"})
        EXPECT_FALSE(plot::ParseUtcArgument(text)) << text;
}

TEST(IsoText, IsIso8601ToTheMillisecond)
{
    EXPECT_EQ(plot::IsoText(Utc(2026, 12, 22, 1, 24, 15, 605)), "2026-12-22T01:24:15.605Z");
}

} // namespace
