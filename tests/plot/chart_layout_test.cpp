#include "platform/image/svg_canvas.h"
#include "plot/chart_layout.h"
#include "plot/chart_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

using namespace std::chrono;

namespace {

const plot::UtcTime Start{sys_days{year{2026} / 12 / 22} + hours{1}};

plot::ChartSeries Series(const std::vector<std::pair<int, double>>& secondsAndValues)
{
    plot::ChartSeries series;
    series.title = "PA Temp (\xC2\xB0"
                   "C)";
    for (const auto& [second, value] : secondsAndValues)
        series.points.push_back({Start + seconds{second}, value});
    return series;
}

plot::ChartRequest Request(std::vector<plot::ChartSeries> series, milliseconds gap = seconds{60})
{
    plot::ChartRequest request;
    request.width = 1200;
    request.height = plot::DefaultChartHeight(series.size());
    request.series = std::move(series);
    request.from = Start;
    request.to = Start + minutes{10};
    request.gap = gap;
    return request;
}

// Laid out with the SVG canvas' text widths.
plot::ChartLayout LayOut(const plot::ChartRequest& request)
{
    const platform::SvgCanvas metrics(request.width, request.height);
    return plot::LayOutChart(request, metrics);
}

// Many points, so that no point gets a dot of its own unless it is alone.
std::vector<std::pair<int, double>> Dense(int from, int to, int every)
{
    std::vector<std::pair<int, double>> points;
    for (int s = from; s <= to; s += every)
        points.push_back({s, s % 7});
    return points;
}

TEST(LayOutChart, StacksOnePanelPerSeriesInsideTheImage)
{
    const plot::ChartLayout layout = LayOut(Request({Series({{0, 1}}), Series({{0, 2}}), Series({{0, 3}})}));
    ASSERT_EQ(layout.panels.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const platform::RectF& frame = layout.panels[i].frame;
        EXPECT_GT(frame.left, 0.0);
        EXPECT_LT(frame.right(), layout.width);
        EXPECT_GE(frame.height, 150.0);
        if (i > 0) {
            EXPECT_GT(frame.top, layout.panels[i - 1].frame.bottom());
            EXPECT_EQ(frame.left, layout.panels[0].frame.left); // one time axis for all
            EXPECT_EQ(frame.width, layout.panels[0].frame.width);
        }
    }
    EXPECT_LT(layout.timeLabelsBaseline, layout.timeTitleAt.y);
    EXPECT_LT(layout.timeTitleAt.y, layout.height);
    EXPECT_EQ(layout.panels[0].title,
              "PA Temp (\xC2\xB0"
              "C)");
}

TEST(LayOutChart, BreaksTheLineWhereNoFrameCameForLongerThanTheGap)
{
    auto points = Dense(0, 120, 1);
    const auto later = Dense(200, 290, 1); // 80 s after the last of the first run
    points.insert(points.end(), later.begin(), later.end());
    points.push_back({400, 3}); // alone
    const plot::ChartLayout layout = LayOut(Request({Series(points)}));
    const plot::PanelLayout& panel = layout.panels[0];
    ASSERT_EQ(panel.lines.size(), 2u);
    EXPECT_EQ(panel.lines[0].size(), 121u);
    EXPECT_EQ(panel.lines[1].size(), 91u);
    ASSERT_EQ(panel.dots.size(), 1u);
    EXPECT_GT(panel.dots[0].x, panel.lines[1].back().x);

    const plot::ChartLayout joined = LayOut(Request({Series(points)}, milliseconds{0}));
    EXPECT_EQ(joined.panels[0].lines.size(), 1u);
    EXPECT_TRUE(joined.panels[0].dots.empty());
}

TEST(LayOutChart, PlacesPointsByTimeAndValueInsideTheFrame)
{
    const plot::ChartLayout layout = LayOut(Request({Series(Dense(0, 600, 3))}));
    const plot::PanelLayout& panel = layout.panels[0];
    ASSERT_EQ(panel.lines.size(), 1u);
    const std::vector<platform::PointF>& line = panel.lines[0];
    EXPECT_NEAR(line.front().x, panel.frame.left + 8.0, 1e-9); // from and to sit at the inset
    EXPECT_NEAR(line.back().x, panel.frame.right() - 8.0, 1e-9);
    for (std::size_t i = 1; i < line.size(); ++i)
        EXPECT_GT(line[i].x, line[i - 1].x);
    // Value 0 is the lowest tick, 6 the highest: the lowest points lie lowest.
    const auto [lowest, highest] =
        std::minmax_element(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.y > b.y; });
    EXPECT_NEAR(lowest->y, panel.valueMarks.front().at, 0.5);
    EXPECT_NEAR(highest->y, panel.valueMarks.back().at, 0.5);
    for (const plot::AxisMark& mark : layout.timeMarks) {
        EXPECT_GE(mark.at, panel.frame.left);
        EXPECT_LE(mark.at, panel.frame.right());
    }
    EXPECT_EQ(layout.timeTitle, "Time (UTC), 2026-12-22");
}

// How many of the line's points lie in its most crowded pixel column.
std::size_t MostPointsInAColumn(const std::vector<platform::PointF>& line)
{
    std::map<double, std::size_t> columns;
    for (const platform::PointF& point : line)
        ++columns[std::floor(point.x)];
    std::size_t most = 0;
    for (const auto& [column, points] : columns)
        most = std::max(most, points);
    return most;
}

// A year of a frame every minute, values 0 to 6 but for one frame of 100 in July, and a day
// without frames in October: each line keeps at most the few points a pixel column shows, the
// spike still reaches the top of the scale, and the day still breaks the line.
TEST(LayOutChart, DrawsAYearByItsPixelColumnsKeepingTheSpikeAndTheGap)
{
    const plot::UtcTime newYear{sys_days{year{2026} / 1 / 1}};
    const plot::UtcTime spike = newYear + days{182} + hours{12};
    const plot::UtcTime holeFrom = newYear + days{280};
    const plot::UtcTime holeTo = holeFrom + days{1};
    plot::ChartSeries series;
    series.title = "PA Temp";
    for (plot::UtcTime t = newYear; t < newYear + days{365}; t += minutes{1})
        if (t < holeFrom || t >= holeTo)
            series.points.push_back(
                {t, t == spike ? 100.0 : static_cast<double>(t.time_since_epoch().count() / 60000 % 7)});
    plot::ChartRequest request = Request({series}, seconds{300});
    request.from = newYear;
    request.to = newYear + days{365};

    const plot::PanelLayout panel = LayOut(request).panels[0];
    ASSERT_EQ(panel.lines.size(), 2u);
    EXPECT_TRUE(panel.dots.empty());
    double highest = panel.frame.bottom();
    double lowest = panel.frame.top;
    for (const std::vector<platform::PointF>& line : panel.lines) {
        EXPECT_LE(MostPointsInAColumn(line), 4u);
        for (const platform::PointF& point : line) {
            highest = std::min(highest, point.y);
            lowest = std::max(lowest, point.y);
        }
    }
    EXPECT_NEAR(highest, panel.frame.top + 8.0, 1e-9);     // 100, the top of the scale
    EXPECT_NEAR(lowest, panel.frame.bottom() - 8.0, 1e-9); // 0, its bottom
    EXPECT_LT(panel.lines[0].back().x, panel.lines[1].front().x);
}

// Points a millisecond apart, all in one pixel column: while they are few every one is kept;
// of more, the first, the extremes in their order and the last.
TEST(LayOutChart, KeepsAColumnOfFewWholeAndOfManyItsEndsAndExtremes)
{
    const struct {
        std::vector<double> values;
        std::vector<double> kept;
    } cases[] = {
        {{3, 1, 4, 2}, {3, 1, 4, 2}},          {{3, 1, 4, 2, 5}, {3, 1, 5}},
        {{5, 0, 9, 4, 7, 6}, {5, 0, 9, 6}},    {{5, 9, 2, 2, 0, 6, 1}, {5, 9, 0, 1}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 8}},
    };
    for (const auto& c : cases) {
        plot::ChartSeries series;
        series.title = "PA Temp";
        for (std::size_t i = 0; i < c.values.size(); ++i)
            series.points.push_back({Start + seconds{300} + milliseconds{i}, c.values[i]});
        series.points.push_back({Start + seconds{305}, 0});  // another column's, so that every case has
        series.points.push_back({Start + seconds{306}, 10}); // the scale 0 to 10
        const plot::PanelLayout panel = LayOut(Request({series})).panels[0];
        ASSERT_EQ(panel.lines.size(), 1u);
        const std::vector<platform::PointF>& line = panel.lines[0];
        ASSERT_EQ(line.size(), c.kept.size() + 2) << testing::PrintToString(c.values);
        // 0 lies at the bottom, 10 at the top of the scale: the values back from the heights.
        const double bottom = panel.frame.bottom() - 8.0;
        const double perUnit = (panel.frame.height - 16.0) / 10.0;
        for (std::size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_NEAR((bottom - line[i].y) / perUnit, c.kept[i], 1e-9)
                << testing::PrintToString(c.values) << " " << i;
    }
}

TEST(LayOutChart, GivesEveryPointADotWhenTheyAreFew)
{
    const plot::ChartLayout layout = LayOut(Request({Series({{0, 1}, {10, 2}, {20, 3}})}));
    EXPECT_EQ(layout.panels[0].lines.size(), 1u);
    EXPECT_EQ(layout.panels[0].dots.size(), 3u);
}

TEST(LayOutChart, KeepsEvenTheLargestValuesAndStrayTimesInsideTheFrame)
{
    const double largest = std::numeric_limits<double>::max();
    const plot::ChartLayout layout =
        LayOut(Request({Series({{-60, -largest}, {0, largest}, {30, 0}, {900, largest}})}));
    const plot::PanelLayout& panel = layout.panels[0];
    ASSERT_EQ(panel.dots.size(), 4u);
    for (const platform::PointF& dot : panel.dots) {
        EXPECT_GE(dot.x, panel.frame.left);
        EXPECT_LE(dot.x, panel.frame.right());
        EXPECT_GE(dot.y, panel.frame.top);
        EXPECT_LE(dot.y, panel.frame.bottom());
    }
}

TEST(LayOutChart, ASeriesWithoutValuesSaysSo)
{
    const plot::ChartLayout layout = LayOut(Request({Series({})}));
    EXPECT_EQ(layout.panels[0].note, "no values");
    EXPECT_TRUE(layout.panels[0].lines.empty());
    EXPECT_FALSE(layout.panels[0].valueMarks.empty());
}

TEST(ChartHeights, TheLeastStillGivesEveryPanelAScale)
{
    for (std::size_t panels = 1; panels <= 5; ++panels) {
        std::vector<plot::ChartSeries> series(panels, Series({{0, 1}, {60, 2}}));
        plot::ChartRequest request = Request(series);
        EXPECT_GT(request.height, plot::MinimumChartHeight(panels));
        request.height = plot::MinimumChartHeight(panels);
        const plot::ChartLayout layout = LayOut(request);
        for (const plot::PanelLayout& panel : layout.panels) {
            EXPECT_GE(panel.frame.height, 69.0) << panels;
            EXPECT_GE(panel.valueMarks.size(), 2u) << panels;
        }
        EXPECT_LT(layout.timeTitleAt.y, request.height);
    }
}

// Ten pixels for every character, whatever the style.
class TenPixelsACharacter final : public platform::TextMetrics {
public:
    double textWidth(std::string_view utf8, const platform::TextStyle&) const override
    {
        return 10.0 * static_cast<double>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
                   return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
               }));
    }
};

TEST(LayOutChart, ShortensATitleToWhatFitsItsPanel)
{
    const struct {
        const char* title;
        const char* shortTitle;
        double panel; // the frame's height in pixels
        const char* shown;
    } cases[] = {
        {"PA Temp (\xC2\xB0"
         "C)",
         "PA Temp", 190,
         "PA Temp (\xC2\xB0"
         "C)"},
        {"PA Temp (\xC2\xB0"
         "C)",
         "PA Temp", 85, "PA Temp"},
        {"Transmitter temperature (\xC2\xB0"
         "C)",
         "Transmitter temperature", 85, "Transmi\xE2\x80\xA6"},
        {"Door open", "", 60, "Door\xE2\x80\xA6"}, // the blank before the cut dropped
        {"Temp\xC3\xA9rature (K)", "Temp\xC3\xA9rature", 60, "Temp\xC3\xA9\xE2\x80\xA6"}, // whole characters
        {"RSSI", "", 12, "\xE2\x80\xA6"},
        {"RSSI", "", 5, ""},
    };
    const TenPixelsACharacter metrics;
    for (const auto& c : cases) {
        plot::ChartSeries series = Series({{0, 1}});
        series.title = c.title;
        series.shortTitle = c.shortTitle;
        plot::ChartRequest request = Request({series});
        request.height = static_cast<int>(c.panel) + 108; // the chart's title above, the time axis below
        const plot::PanelLayout panel = plot::LayOutChart(request, metrics).panels.front();
        ASSERT_EQ(panel.frame.height, c.panel) << c.title;
        EXPECT_EQ(panel.title, c.shown) << c.title << " in " << c.panel;
    }
}

TEST(LayOutChart, KeepsEveryTitleWithinItsPanelAtSmallSizes)
{
    const std::vector<std::string> titles = {"PA Temp (\xC2\xB0"
                                             "C)",
                                             "PA Power (W)", "RSSI (dBm)",
                                             "Transmitter temperature (\xC2\xB0"
                                             "C)",
                                             "Parameter 5 (Units 5)"};
    const struct {
        int width;
        int height;
        std::size_t panels;
    } cases[] = {
        {1000, 400, 3},
        {1000, plot::MinimumChartHeight(5), 5},
        {320, plot::MinimumChartHeight(1), 1},
        {1200, plot::DefaultChartHeight(5), 5},
    };
    for (const auto& c : cases) {
        std::vector<plot::ChartSeries> series;
        for (std::size_t i = 0; i < c.panels; ++i) {
            series.push_back(Series({{0, 1}, {60, 2}}));
            series.back().title = titles[i];
            series.back().shortTitle = titles[i].substr(0, titles[i].find(" ("));
        }
        plot::ChartRequest request = Request(series);
        request.width = c.width;
        request.height = c.height;
        const platform::SvgCanvas metrics(c.width, c.height);
        const plot::ChartLayout layout = plot::LayOutChart(request, metrics);
        for (const plot::PanelLayout& panel : layout.panels) {
            const double half = metrics.textWidth(panel.title, plot::AxisTitleStyle) / 2.0;
            EXPECT_FALSE(panel.title.empty()) << c.width << "x" << c.height;
            EXPECT_GE(panel.titleAt.y - half, panel.frame.top) << panel.title << " at " << c.width << "x" << c.height;
            EXPECT_LE(panel.titleAt.y + half, panel.frame.bottom())
                << panel.title << " at " << c.width << "x" << c.height;
        }
    }
}

settings::TelemetryParameter Parameter(const char* name, const char* units)
{
    settings::TelemetryParameter p;
    std::strncpy(p.name, name, sizeof p.name - 1);
    std::strncpy(p.units, units, sizeof p.units - 1);
    p.multiplier = 1.0;
    return p;
}

std::vector<plot::DataRecord> Records(const std::vector<const char*>& lines)
{
    std::vector<plot::DataRecord> records;
    for (const char* line : lines)
        records.push_back(plot::ParseLogLine(line).data);
    return records;
}

TEST(BuildChartRequest, HasOneSeriesPerParameterAndATitleOfTheTimeSpan)
{
    const settings::TelemetryParameter table[2] = {Parameter("PA Temp",
                                                             "\xB0"
                                                             "C"),
                                                   Parameter("Level", "")};
    const auto records = Records({
        "KORVALE v1.1,20261222 23:59:58.000,UTC,Data   ,0A1D,160,209,  0,  0,  0,23.04,INF,0,0,0",
        "KORVALE v1.1,20261223 00:00:04.500,UTC,Data   ,1A,161,  0,  0,  0,  0,22.73,0,0,0,0",
    });
    const plot::ChartRequest request = plot::BuildChartRequest(records, plot::ParameterColumns(table, 2), {});
    EXPECT_EQ(request.title, "KORVALE telemetry: 2 frames, 2026-12-22 23:59:58 to 2026-12-23 00:00:04 UTC");
    EXPECT_EQ(request.width, plot::DefaultChartWidth());
    EXPECT_EQ(request.height, plot::DefaultChartHeight(2));
    EXPECT_EQ(request.from, records[0].time);
    EXPECT_EQ(request.to, records[1].time);
    ASSERT_EQ(request.series.size(), 2u);
    EXPECT_EQ(request.series[0].title,
              "PA Temp (\xC2\xB0"
              "C)");
    EXPECT_EQ(request.series[0].points.size(), 2u);
    EXPECT_EQ(request.series[1].title, "Level");
    EXPECT_TRUE(request.series[1].points.empty()); // INF, and a frame without the parameter
}

TEST(BuildChartRequest, WidensTheTimeAxisOfOneFrameAndHonoursTheChosenTime)
{
    const settings::TelemetryParameter table[1] = {Parameter("PA Temp", "")};
    const auto records =
        Records({"KORVALE v1.1,20261222 12:00:00.000,UTC,Data   ,0A,160,  0,  0,  0,  0,23.04,0,0,0,0"});
    const auto columns = plot::ParameterColumns(table, 1);
    const plot::ChartRequest one = plot::BuildChartRequest(records, columns, {});
    EXPECT_EQ(one.title, "KORVALE telemetry: 1 frame, 2026-12-22 12:00:00 UTC");
    EXPECT_EQ(one.from, records[0].time - seconds{30});
    EXPECT_EQ(one.to, records[0].time + seconds{30});

    plot::ChartOptions options;
    options.from = records[0].time - hours{12};
    options.to = records[0].time + hours{12};
    options.width = 800;
    options.height = 300;
    const plot::ChartRequest day = plot::BuildChartRequest(records, columns, options);
    EXPECT_EQ(day.from, *options.from);
    EXPECT_EQ(day.to, *options.to);
    EXPECT_EQ(day.width, 800);
    EXPECT_EQ(day.height, 300);
}

// Records at these seconds after 2026-12-22 00:00.
std::vector<plot::DataRecord> RecordsAt(const std::vector<long long>& seconds)
{
    std::vector<plot::DataRecord> records(seconds.size());
    for (std::size_t i = 0; i < seconds.size(); ++i)
        records[i].time = plot::UtcTime{sys_days{year{2026} / 12 / 22}} + std::chrono::seconds{seconds[i]};
    return records;
}

// Every `step` seconds from `from` up to `to`.
std::vector<long long> Every(long long step, long long from, long long to)
{
    std::vector<long long> seconds;
    for (long long s = from; s <= to; s += step)
        seconds.push_back(s);
    return seconds;
}

std::vector<long long> Joined(std::vector<long long> first, const std::vector<long long>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(DerivedGap, IsThreeMedianIntervalsAndAtLeastAMinute)
{
    const struct {
        const char* what;
        std::vector<long long> seconds;
        milliseconds gap;
    } cases[] = {
        {"ten-minute frames with a six-hour hole", Joined(Every(600, 0, 43200), Every(600, 64800, 172200)),
         minutes{30}},
        {"a frame every 8 s, a minute at least", Every(8, 0, 3600), seconds{60}},
        {"one frame", {0}, seconds{60}},
        {"two frames a day apart", {0, 86400}, days{3}},
        {"an even count: the mean of the middle two", {0, 600, 1800, 3000, 3600}, minutes{45}},
        {"the same frames logged twice", {0, 0, 600, 600, 1200, 1200}, seconds{60}},
        {"jittered: 590, 610, 600, 605 s, a median of 602.5 s", {0, 590, 1200, 1800, 2405}, milliseconds{1807500}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plot::DerivedGap(RecordsAt(c.seconds)), c.gap) << c.what;
}

TEST(BuildChartRequest, TakesTheGapGivenOrDerivesItFromTheRecords)
{
    const settings::TelemetryParameter table[1] = {Parameter("PA Temp", "")};
    const auto columns = plot::ParameterColumns(table, 1);
    const auto records = RecordsAt(Every(600, 0, 7200));
    EXPECT_EQ(plot::BuildChartRequest(records, columns, {}).gap, minutes{30});
    for (const milliseconds given : {milliseconds{0}, milliseconds{seconds{90}}}) {
        plot::ChartOptions options;
        options.gap = given;
        EXPECT_EQ(plot::BuildChartRequest(records, columns, options).gap, given);
    }
}

} // namespace
