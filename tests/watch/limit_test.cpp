// Limits from their texts: what each form says is healthy, and the texts that are no limit.
#include "watch/limit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

using testing::HasSubstr;

TEST(Limit, ReadsEachFormAndWritesItBack)
{
    const struct {
        const char* text;
        const char* name;
        const char* written;
    } cases[] = {
        {"PA Temp<60", "PA Temp", "<60"},
        {"RSSI>-110", "RSSI", ">-110"},
        {"PA Power=4..6", "PA Power", "=4..6"},
        {"PA Temp<60~2", "PA Temp", "<60~2"},
        {"PA Power=4.5..6~0.25", "PA Power", "=4.5..6~0.25"},
        {" PA Temp < 6e1 ", "PA Temp", "<60"},
        {"a<b<1", "a<b", "<1"},
        {"Volts=-2..-1", "Volts", "=-2..-1"},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::optional<watch::Limit> limit = watch::ParseLimit(c.text, error);
        ASSERT_TRUE(limit) << c.text << ": " << error;
        EXPECT_EQ(limit->parameter, c.name) << c.text;
        EXPECT_EQ(watch::LimitText(*limit), c.written) << c.text;
    }
}

TEST(Limit, SaysWhyATextIsNoLimit)
{
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"PA Temp", "a limit is NAME<NUMBER"},
        {"<60", "names no parameter"},
        {"PA Temp<", "the limit \"\" is not a number"},
        {"PA Temp<6O", "the limit \"6O\" is not a number"},
        {"PA Temp<1,5", "is not a number"},
        {"PA Temp<inf", "is not a number"},
        {"PA Power=4", "a range is LOW..HIGH"},
        {"PA Power=6..4", "low end 6 is not below its high end 4"},
        {"PA Power=4..x", "the range's high end \"x\" is not a number"},
        {"PA Temp<60~", "the deadband \"\" is not a number"},
        {"PA Temp<60~-1", "the deadband -1 is below 0"},
        {"PA Power=4..6~1.5", "leaves nothing of the range"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(watch::ParseLimit(c.text, error)) << c.text;
        EXPECT_THAT(error, HasSubstr(c.reason)) << c.text;
    }
}

TEST(Limit, HealthyAndClearOfTheDeadbandAtTheEdges)
{
    std::string error;
    const auto below = *watch::ParseLimit("t<60~2", error);
    const auto above = *watch::ParseLimit("r>-110~5", error);
    const auto inside = *watch::ParseLimit("p=4..6~0.5", error);
    const struct {
        const watch::Limit& limit;
        double value;
        bool healthy;
        bool clear;
    } cases[] = {
        {below, 59.99, true, false}, {below, 60, false, false},   {below, 58, true, false},
        {below, 57.9, true, true},   {above, -110, false, false}, {above, -109, true, false},
        {above, -104, true, true},   {inside, 4, true, false},    {inside, 6, true, false},
        {inside, 3.9, false, false}, {inside, 6.1, false, false}, {inside, 4.5, true, true},
        {inside, 5.5, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(watch::IsHealthy(c.limit, c.value), c.healthy) << watch::LimitText(c.limit) << " " << c.value;
        EXPECT_EQ(watch::IsClearOfDeadband(c.limit, c.value), c.clear) << watch::LimitText(c.limit) << " " << c.value;
    }
}

TEST(Limit, AnUnknownNameIsToldWithTheNamesThereAre)
{
    std::string error;
    const std::vector<watch::Limit> limits{*watch::ParseLimit("PA Temp<60", error),
                                           *watch::ParseLimit("rssi>-110", error)};
    EXPECT_FALSE(watch::NamesKnownParameters(limits, {"PA Temp", "PA Power", "RSSI"}, error));
    EXPECT_EQ(error, "no parameter is named \"rssi\"; the parameters are \"PA Temp\", \"PA Power\", \"RSSI\"");
    EXPECT_TRUE(watch::NamesKnownParameters({limits[0]}, {"PA Temp"}, error));
}
