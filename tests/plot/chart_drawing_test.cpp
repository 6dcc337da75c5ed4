#include "platform/image/svg_canvas.h"
#include "plot/chart_drawing.h"

#include <gtest/gtest.h>

#include <set>

using namespace std::chrono;

namespace {

// Keeps what is drawn, with the group it was drawn in (-1 outside any).
class RecordingCanvas final : public platform::ImageCanvas {
public:
    struct Line {
        std::vector<platform::PointF> points;
        platform::Rgb colour;
        int group;
    };
    struct Text {
        std::string text;
        platform::TextStyle style;
        int group;
    };

    void fillRect(const platform::RectF&, platform::Rgb) override { ++fills; }
    void polyline(const std::vector<platform::PointF>& points, platform::Rgb colour, double) override
    {
        lines.push_back({points, colour, group_});
    }
    void dot(platform::PointF, double, platform::Rgb colour) override { dots.push_back({{}, colour, group_}); }
    void text(platform::PointF, std::string_view utf8, const platform::TextStyle& style) override
    {
        texts.push_back({std::string(utf8), style, group_});
    }
    double textWidth(std::string_view utf8, const platform::TextStyle& style) const override
    {
        return widths_.textWidth(utf8, style);
    }
    void beginGroup(std::string_view kind) override
    {
        EXPECT_EQ(kind, "panel");
        EXPECT_EQ(group_, -1) << "groups do not nest";
        group_ = groups++;
    }
    void endGroup() override { group_ = -1; }
    std::string encode() override { return {}; }

    int fills = 0;
    int groups = 0;
    std::vector<Line> lines;
    std::vector<Line> dots;
    std::vector<Text> texts;

private:
    int group_ = -1;
    platform::SvgCanvas widths_{1, 1}; // measures as an SVG would
};

plot::ChartLayout TwoPanels()
{
    plot::ChartRequest request;
    request.width = 1000;
    request.height = plot::DefaultChartHeight(2);
    request.title = "Title";
    request.from = plot::UtcTime{sys_days{year{2026} / 12 / 22}};
    request.to = request.from + minutes{1};
    request.gap = seconds{60};
    for (const char* title : {"PA Temp (\xC2\xB0"
                              "C)",
                              "RSSI (dBm)"}) {
        plot::ChartSeries series{title, {}, {}};
        for (int s = 0; s <= 60; s += 10)
            series.points.push_back({request.from + seconds{s}, s * 0.5});
        request.series.push_back(series);
    }
    return plot::LayOutChart(request, platform::SvgCanvas(request.width, request.height));
}

TEST(DrawChart, DrawsEachPanelAsAGroupInItsOwnColour)
{
    RecordingCanvas canvas;
    DrawChart(TwoPanels(), canvas);
    EXPECT_EQ(canvas.groups, 2);
    EXPECT_GE(canvas.fills, 1); // the background
    EXPECT_NE(plot::SeriesColour(0), plot::SeriesColour(1));
    for (int group = 0; group < 2; ++group) {
        int valueLines = 0;
        for (const RecordingCanvas::Line& line : canvas.lines)
            valueLines += line.group == group && line.colour == plot::SeriesColour(static_cast<std::size_t>(group));
        EXPECT_EQ(valueLines, 1) << group;
        int dots = 0;
        for (const RecordingCanvas::Line& dot : canvas.dots)
            dots += dot.group == group && dot.colour == plot::SeriesColour(static_cast<std::size_t>(group));
        EXPECT_EQ(dots, 7) << group;
    }
}

TEST(DrawChart, WritesTheTitlesUprightAlongTheirPanelsAndTheLabels)
{
    RecordingCanvas canvas;
    const plot::ChartLayout layout = TwoPanels();
    DrawChart(layout, canvas);
    std::set<std::string> upright;
    std::set<std::string> all;
    for (const RecordingCanvas::Text& text : canvas.texts) {
        all.insert(text.text);
        if (text.style.upright)
            upright.insert(text.text);
    }
    EXPECT_EQ(upright,
              (std::set<std::string>{"PA Temp (\xC2\xB0"
                                     "C)",
                                     "RSSI (dBm)"}));
    EXPECT_TRUE(all.count("Title"));
    EXPECT_TRUE(all.count("Time (UTC), 2026-12-22"));
    for (const plot::AxisMark& mark : layout.timeMarks)
        EXPECT_TRUE(all.count(mark.label)) << mark.label;
    for (const plot::AxisMark& mark : layout.panels[1].valueMarks)
        EXPECT_TRUE(all.count(mark.label)) << mark.label;
}

} // namespace
