#include "cli/options/plot_options.h"
#include "support/value_or_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace cli;
using namespace std::chrono;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

ValueOrError<PlotOptions> Parse(std::vector<std::string_view> arguments)
{
    return Take<PlotOptions>([&](std::string& error) { return ParsePlotOptions(arguments, error); });
}

TEST(PlotOptions, DefaultsWithOneLogAndAChart)
{
    const auto r = Parse({"-o", "chart.png", "KORVALE20261222.csv"});
    ASSERT_EQ(r.error, "");
    EXPECT_THAT(r.value.inputs, ElementsAre("KORVALE20261222.csv"));
    EXPECT_EQ(r.value.output, "chart.png");
    EXPECT_EQ(r.value.format, ChartFormat::Png);
    EXPECT_EQ(r.value.csv, "");
    EXPECT_FALSE(r.value.gapSeconds) << "found from the frames";
    EXPECT_FALSE(r.value.from || r.value.to);
    EXPECT_EQ(r.value.width, 0);
    EXPECT_EQ(r.value.height, 0);
    EXPECT_FALSE(r.value.rescale);
}

TEST(PlotOptions, EveryOption)
{
    const auto r = Parse({"--output=Chart.SVG", "--csv", "-", "--gap", "7.5", "--from", "2026-12-22",
                          "--to=2026-12-22T12:30Z", "--rescale", "--size", "800x600", "logs", "more.csv"});
    ASSERT_EQ(r.error, "");
    EXPECT_THAT(r.value.inputs, ElementsAre("logs", "more.csv"));
    EXPECT_EQ(r.value.format, ChartFormat::Svg);
    EXPECT_EQ(r.value.csv, "-");
    EXPECT_EQ(r.value.gapSeconds, 7.5);
    EXPECT_EQ(Parse({"--gap", "0", "--csv", "-", "logs"}).value.gapSeconds, 0.0);
    EXPECT_EQ(r.value.from, plot::UtcTime{sys_days{year{2026} / 12 / 22}});
    EXPECT_EQ(r.value.to, plot::UtcTime{sys_days{year{2026} / 12 / 22} + hours{12} + minutes{30}});
    EXPECT_TRUE(r.value.rescale);
    EXPECT_EQ(r.value.width, 800);
    EXPECT_EQ(r.value.height, 600);

    const auto tableOnly = Parse({"--csv", "out.csv", "logs"});
    EXPECT_EQ(tableOnly.error, "");
    EXPECT_EQ(tableOnly.value.output, "");
}

TEST(PlotOptions, HelpAndVersionNeedNothingElse)
{
    EXPECT_TRUE(Parse({"-h"}).value.help);
    EXPECT_EQ(Parse({"--help"}).error, "");
    EXPECT_TRUE(Parse({"-V"}).value.version);
    EXPECT_EQ(Parse({"--version"}).error, "");
}

TEST(PlotOptions, UsageErrors)
{
    const struct {
        std::vector<std::string_view> arguments;
        const char* error; // a part of the message
    } cases[] = {
        {{"-o", "c.png"}, "no LOG or DIR given"},
        {{"-o", "c.png", ""}, "a LOG or DIR must not be empty"},
        {{"logs"}, "nothing to write: give --output FILE, --csv FILE or both"},
        {{"-o", "chart.jpg", "logs"},
         "the chart's extension picks its format, .png or .svg: \"chart.jpg\" has neither"},
        {{"-o", ".png", "logs"}, "\".png\" has neither"},
        {{"-o", "", "logs"}, "the chart's file name must not be empty"},
        {{"--csv=", "logs"}, "the table's file name must not be empty"},
        {{"--gap", "-1", "--csv", "-", "logs"}, "the gap in seconds must be a number from 0 to 864000, not \"-1\""},
        {{"--gap", "1m", "--csv", "-", "logs"}, "not \"1m\""},
        {{"--from", "yesterday", "--csv", "-", "logs"}, "option --from: the time must be a UTC time in ISO 8601"},
        {{"--to", "2026-12-32", "--csv", "-", "logs"}, "not \"2026-12-32\""},
        {{"--from", "2026-12-22T12:00", "--to", "2026-12-22T12:00", "--csv", "-", "logs"},
         "--from must be before --to"},
        {{"--size", "800", "-o", "c.png", "logs"},
         "the size must be WIDTHxHEIGHT in pixels, 320 to 8192 wide and 100 to 8192 high, not \"800\""},
        {{"--size", "319x600", "-o", "c.png", "logs"}, "not \"319x600\""},
        {{"--size", "800x8193", "-o", "c.png", "logs"}, "not \"800x8193\""},
        {{"--size", "800x", "-o", "c.png", "logs"}, "not \"800x\""},
        {{"--colour", "-o", "c.png", "logs"}, "unknown option --colour"},
    };
    for (const auto& c : cases) {
        const auto r = Parse(c.arguments);
        EXPECT_THAT(r.error, HasSubstr(c.error)) << (c.arguments.empty() ? "" : c.arguments.back());
    }
}

} // namespace
