// Where everything of a chart goes, as pixel coordinates: a title, one panel per parameter
// stacked above each other on a shared UTC time axis, each with its value scale and a title
// along it that fits the panel's height, and the values as lines broken wherever no frame came
// for longer than the gap.
#pragma once

#include "platform/image/image_canvas.h"
#include "plot/utc_time.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace plot {

struct ChartPoint {
    UtcTime time;
    double value = 0.0;
};

struct ChartSeries {
    std::string title;              // "PA Temp (°C)"
    std::string shortTitle;         // for a panel too short for the title: "PA Temp"; empty: none
    std::vector<ChartPoint> points; // in time order
};

struct ChartRequest {
    int width = 0;
    int height = 0;
    std::string title;
    std::vector<ChartSeries> series;
    UtcTime from; // the time axis
    UtcTime to;
    std::chrono::milliseconds gap{0}; // points further apart are not joined; 0 joins all
};

// Text sizes in pixels, and the estimated width of one character of tick labels.
inline constexpr double TitleSize = 18.0;
inline constexpr double AxisTitleSize = 14.0;
inline constexpr double TickLabelSize = 13.0;
inline constexpr double TickCharWidth = 0.62 * TickLabelSize;

// The panels' titles as they are measured and drawn (in the drawing's colour): bold, upright,
// centred on their point.
inline constexpr platform::TextStyle AxisTitleStyle{AxisTitleSize, {}, platform::TextAnchor::Middle, true, true};

// The default image size for a number of panels.
int DefaultChartWidth();
int DefaultChartHeight(std::size_t panels);
// The least height that leaves every panel room for its scale.
int MinimumChartHeight(std::size_t panels);

struct AxisMark {
    double at = 0.0; // pixel x on the time axis, pixel y on a value axis
    std::string label;
};

struct PanelLayout {
    platform::RectF frame;                            // the plotting area
    std::string title;                                // along the value axis, within the frame's height
    platform::PointF titleAt;                         // its baseline's middle, turned upright
    std::vector<AxisMark> valueMarks;                 // from the lowest value up
    std::vector<std::vector<platform::PointF>> lines; // runs of points joined by lines
    std::vector<platform::PointF> dots;               // points drawn as dots
    std::string note;                                 // "no values" for a series without any
};

struct ChartLayout {
    int width = 0;
    int height = 0;
    std::string title;
    platform::PointF titleAt; // the baseline's middle
    std::vector<PanelLayout> panels;
    std::vector<AxisMark> timeMarks; // shared by every panel; labelled under the last
    double timeLabelsBaseline = 0.0;
    std::string timeTitle; // "Time (UTC), 2026-12-22"
    platform::PointF timeTitleAt;
};

// Texts are measured as `metrics` draws them.
ChartLayout LayOutChart(const ChartRequest& request, const platform::TextMetrics& metrics);

} // namespace plot
