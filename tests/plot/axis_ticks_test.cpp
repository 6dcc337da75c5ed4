#include "plot/axis_ticks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono;
using testing::ElementsAreArray;

namespace {

std::vector<std::string> Labels(const plot::ValueScale& scale)
{
    std::vector<std::string> labels;
    for (const plot::ValueTick& tick : scale.ticks)
        labels.push_back(tick.label);
    return labels;
}

std::vector<std::string> Labels(const plot::TimeScale& scale)
{
    std::vector<std::string> labels;
    for (const plot::TimeTick& tick : scale.ticks)
        labels.push_back(tick.label);
    return labels;
}

plot::UtcTime Utc(int y, unsigned mo, unsigned d, int h, int mi, int s)
{
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

TEST(NiceValueScale, CoversTheRangeInRoundSteps)
{
    struct Case {
        double min, max;
        int maxTicks;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {23.04, 29.57, 6, {"22", "24", "26", "28", "30"}},
        {5.064, 5.119, 6, {"5.06", "5.08", "5.10", "5.12"}},
        {-108, -102.5, 6, {"-108", "-106", "-104", "-102"}},
        {-108, -102.5, 3, {"-110", "-105", "-100"}},
        {0.0, 1.0, 6, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {-0.3, 0.3, 4, {"-0.5", "0.0", "0.5"}},
        {0.0012, 0.0047, 5, {"0.001", "0.002", "0.003", "0.004", "0.005"}},
        {12000, 25500, 5, {"10000", "15000", "20000", "25000", "30000"}},
        {5.091, 5.091, 6, {"5.00", "5.05", "5.10", "5.15"}},
        {0.0, 0.0, 3, {"-1", "0", "1"}},
    };
    for (const Case& c : cases) {
        const plot::ValueScale scale = plot::NiceValueScale(c.min, c.max, c.maxTicks);
        EXPECT_THAT(Labels(scale), ElementsAreArray(c.labels)) << c.min << " to " << c.max;
        EXPECT_LE(scale.ticks.size(), static_cast<std::size_t>(c.maxTicks));
        EXPECT_LE(scale.low, c.min);
        EXPECT_GE(scale.high, c.max);
        EXPECT_DOUBLE_EQ(scale.ticks.front().value, scale.low);
        EXPECT_DOUBLE_EQ(scale.ticks.back().value, scale.high);
    }
}

TEST(NiceValueScale, WithoutValuesIsZeroToOne)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const plot::ValueScale scale = plot::NiceValueScale(infinity, -infinity, 6);
    EXPECT_EQ(scale.low, 0.0);
    EXPECT_EQ(scale.high, 1.0);
}

TEST(NiceValueScale, StaysFiniteForTheLargestValues)
{
    const double largest = std::numeric_limits<double>::max();
    for (const auto& [min, max] :
         {std::pair{-largest, largest}, std::pair{largest, largest}, std::pair{0.0, largest}}) {
        const plot::ValueScale scale = plot::NiceValueScale(min, max, 6);
        EXPECT_TRUE(std::isfinite(scale.high - scale.low)) << min << " to " << max;
        EXPECT_GT(scale.high, scale.low);
        EXPECT_LE(scale.ticks.size(), 6u);
    }
}

TEST(NiceTimeScale, StepsOfMonthsAndYearsFallOnTheFirstOfTheMonth)
{
    const plot::TimeScale halfYears =
        plot::NiceTimeScale(Utc(2020, 1, 1, 0, 0, 0), Utc(2026, 1, 1, 0, 0, 0), 1000, 8.0);
    EXPECT_EQ(halfYears.step, duration_cast<milliseconds>(months{6}));
    EXPECT_THAT(Labels(halfYears),
                ElementsAreArray({"2020-01", "2020-07", "2021-01", "2021-07", "2022-01", "2022-07", "2023-01",
                                  "2023-07", "2024-01", "2024-07", "2025-01", "2025-07", "2026-01"}));
    EXPECT_EQ(halfYears.ticks[1].time, Utc(2020, 7, 1, 0, 0, 0));

    const plot::TimeScale fiveYears = plot::NiceTimeScale(Utc(1990, 6, 1, 0, 0, 0), Utc(2040, 6, 1, 0, 0, 0), 600, 8.0);
    EXPECT_EQ(fiveYears.step, duration_cast<milliseconds>(years{5}));
    EXPECT_THAT(Labels(fiveYears),
                ElementsAreArray({"1995", "2000", "2005", "2010", "2015", "2020", "2025", "2030", "2035", "2040"}));
    EXPECT_EQ(fiveYears.ticks[0].time, Utc(1995, 1, 1, 0, 0, 0));

    const plot::TimeScale ages = plot::NiceTimeScale(Utc(0, 1, 1, 0, 0, 0), Utc(9999, 12, 31, 23, 59, 59), 300, 8.0);
    EXPECT_LE(ages.ticks.size(), 100u);
}

TEST(NiceTimeScale, PicksTheFinestStepWhoseLabelsDoNotCollide)
{
    struct Case {
        plot::UtcTime low, high;
        double width;
        long long stepSeconds;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {Utc(2026, 12, 22, 1, 24, 15),
         Utc(2026, 12, 22, 1, 25, 6),
         1000,
         5,
         {"01:24:15", "01:24:20", "01:24:25", "01:24:30", "01:24:35", "01:24:40", "01:24:45", "01:24:50", "01:24:55",
          "01:25:00", "01:25:05"}},
        {Utc(2026, 12, 22, 1, 24, 15),
         Utc(2026, 12, 22, 1, 25, 6),
         400,
         15,
         {"01:24:15", "01:24:30", "01:24:45", "01:25:00"}},
        {Utc(2026, 12, 22, 6, 0, 0),
         Utc(2026, 12, 22, 18, 0, 0),
         600,
         7200,
         {"06:00", "08:00", "10:00", "12:00", "14:00", "16:00", "18:00"}},
        {Utc(2026, 12, 22, 18, 10, 0),
         Utc(2026, 12, 23, 5, 0, 0),
         1000,
         3600,
         {"19:00", "20:00", "21:00", "22:00", "23:00", "12-23", "01:00", "02:00", "03:00", "04:00", "05:00"}},
        {Utc(2026, 12, 20, 12, 0, 0), Utc(2026, 12, 24, 12, 0, 0), 300, 86400, {"12-21", "12-22", "12-23", "12-24"}},
    };
    for (const Case& c : cases) {
        const plot::TimeScale scale = plot::NiceTimeScale(c.low, c.high, c.width, 8.0);
        EXPECT_EQ(scale.step, seconds{c.stepSeconds}) << c.width;
        EXPECT_THAT(Labels(scale), ElementsAreArray(c.labels)) << c.width;
        for (const plot::TimeTick& tick : scale.ticks) {
            EXPECT_GE(tick.time, c.low);
            EXPECT_LE(tick.time, c.high);
        }
    }
}

} // namespace
