#include "plot/chart_layout.h"

#include "plot/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace plot {

namespace {

using namespace std::chrono;
using platform::PointF;
using platform::RectF;

constexpr double Edge = 16.0; // blank border around everything
constexpr double TitleBaseline = 30.0;
constexpr double PanelsTop = 50.0;
constexpr double PanelSpacing = 18.0;
constexpr double BottomMargin = 58.0; // time labels and the time axis title
constexpr double RightMargin = 24.0;
constexpr double TitleGap = 14.0; // between a panel's upright title and its value labels
constexpr double Inset = 8.0;     // keeps points off the frame
constexpr double DefaultPanelHeight = 190.0;
constexpr double MinimumPanelHeight = 70.0;
constexpr double ValueTickSpacing = 30.0;
constexpr double MarkerSpacing = 10.0; // pixels per point below which every point gets a dot
constexpr char Ellipsis[] = "\xE2\x80\xA6";

double Crisp(double pixel) { return std::floor(pixel) + 0.5; } // on a pixel's centre: sharp 1 px lines

double PanelHeight(double height, std::size_t panels)
{
    const double n = static_cast<double>(std::max<std::size_t>(panels, 1));
    return (height - PanelsTop - BottomMargin - PanelSpacing * (n - 1.0)) / n;
}

ValueScale ScaleOf(const ChartSeries& series, double panelHeight)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const ChartPoint& point : series.points) {
        low = std::min(low, point.value);
        high = std::max(high, point.value);
    }
    return NiceValueScale(low, high, static_cast<int>(panelHeight / ValueTickSpacing) + 1);
}

std::size_t LongestLabel(const ValueScale& scale)
{
    std::size_t longest = 0;
    for (const ValueTick& tick : scale.ticks)
        longest = std::max(longest, tick.label.size());
    return longest;
}

// Maps times across the panels' frames, inside their inset.
class TimeMapping {
public:
    TimeMapping(double frameLeft, double frameWidth, UtcTime from, UtcTime to)
        : left_(frameLeft + Inset), width_(frameWidth - 2 * Inset), from_(from),
          span_(static_cast<double>(std::max(to - from, milliseconds{1}).count()))
    {
    }
    // Clamped to the frame: a time outside from..to is drawn at its edge.
    double x(UtcTime time) const
    {
        return left_ + std::clamp(static_cast<double>((time - from_).count()) / span_, 0.0, 1.0) * width_;
    }

private:
    double left_;
    double width_;
    UtcTime from_;
    double span_;
};

// Maps times and values into a panel's frame, inside its inset.
class PanelMapping {
public:
    PanelMapping(const RectF& frame, const TimeMapping& time, const ValueScale& scale)
        : frame_(frame), time_(time), scale_(scale)
    {
    }
    double x(UtcTime time) const { return time_.x(time); }
    // Clamped to the frame: only values beyond ±1e307 lie outside their scale.
    double y(double value) const
    {
        const double share = std::clamp((value - scale_.low) / (scale_.high - scale_.low), 0.0, 1.0);
        return frame_.bottom() - Inset - share * (frame_.height - 2 * Inset);
    }

private:
    RectF frame_;
    TimeMapping time_;
    ValueScale scale_;
};

// The points of a line that fall into one pixel column, as few as draw the column alike: all of
// them while they are few; beyond, the first and the last, where the line enters and leaves the
// column, and between them the highest and the lowest in the order they came, so that the line
// spans every value of the column and no single frame's spike is lost.
class ColumnPoints {
public:
    static constexpr std::size_t KeptWhole = 4; // a column of up to so many points keeps them all

    // Whether the point lies in the column of those added since the last flush.
    bool holds(const PointF& point) const { return count_ > 0 && std::floor(point.x) == column_; }

    void add(const PointF& point)
    {
        if (count_ == 0)
            column_ = std::floor(point.x);
        if (count_ < KeptWhole)
            kept_[count_] = {count_, point};
        if (count_ == 0 || point.y < highest_.point.y)
            highest_ = {count_, point};
        if (count_ == 0 || point.y > lowest_.point.y)
            lowest_ = {count_, point};
        last_ = {count_, point};
        ++count_;
    }

    // Appends the column's points to `line` and starts the next column.
    void flushInto(std::vector<PointF>& line)
    {
        if (count_ <= KeptWhole) {
            for (std::size_t i = 0; i < count_; ++i)
                line.push_back(kept_[i].point);
        } else {
            Indexed chosen[] = {kept_[0], highest_, lowest_, last_};
            std::sort(std::begin(chosen), std::end(chosen),
                      [](const Indexed& a, const Indexed& b) { return a.index < b.index; });
            for (std::size_t i = 0; i < std::size(chosen); ++i)
                if (i == 0 || chosen[i].index != chosen[i - 1].index)
                    line.push_back(chosen[i].point);
        }
        count_ = 0;
    }

private:
    struct Indexed {
        std::size_t index = 0; // in the order the points came
        PointF point;
    };

    double column_ = 0.0;
    std::size_t count_ = 0;
    Indexed kept_[KeptWhole];
    Indexed highest_; // on the screen: the least y
    Indexed lowest_;
    Indexed last_;
};

// Runs of points no further apart than the gap become lines, reduced to what each pixel column
// shows; a point alone becomes a dot, and so does every point when they are few for the width.
void PlaceSeries(const ChartSeries& series, const PanelMapping& map, milliseconds gap, PanelLayout& panel)
{
    const bool markers = static_cast<double>(series.points.size()) * MarkerSpacing <= panel.frame.width;
    std::vector<PointF> run;
    ColumnPoints column;
    auto endRun = [&] {
        column.flushInto(run);
        if (run.size() == 1 && !markers)
            panel.dots.push_back(run.front());
        else if (run.size() > 1)
            panel.lines.push_back(std::move(run));
        run.clear();
    };
    for (std::size_t i = 0; i < series.points.size(); ++i) {
        const ChartPoint& point = series.points[i];
        if (i > 0 && gap > milliseconds{0} && point.time - series.points[i - 1].time > gap)
            endRun();
        const PointF placed{map.x(point.time), map.y(point.value)};
        if (!column.holds(placed))
            column.flushInto(run);
        column.add(placed);
        if (markers)
            panel.dots.push_back(placed);
    }
    endRun();
}

// Where a text of UTF-8 is cut before `end`: the start of the character before it.
std::size_t CharacterBefore(const std::string& text, std::size_t end)
{
    do
        --end;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
    return end;
}

// The longest of the series' titles that fits along `length` pixels: the title, the short
// title, or the start of the short one cut after a whole character with "…" (blanks before
// it dropped); empty when not even "…" fits.
std::string FittedTitle(const ChartSeries& series, double length, const platform::TextMetrics& metrics)
{
    const auto fits = [&](const std::string& text) { return metrics.textWidth(text, AxisTitleStyle) <= length; };
    if (fits(series.title))
        return series.title;
    const std::string& shorter = series.shortTitle.empty() ? series.title : series.shortTitle;
    if (fits(shorter))
        return shorter;
    for (std::size_t end = shorter.size(); end > 0;) {
        end = CharacterBefore(shorter, end);
        std::string cut = shorter.substr(0, end);
        while (!cut.empty() && cut.back() == ' ')
            cut.pop_back();
        if (fits(cut + Ellipsis))
            return cut + Ellipsis;
    }
    return {};
}

PanelLayout PanelOf(const ChartSeries& series, const RectF& frame, const TimeMapping& time, const ValueScale& scale,
                    milliseconds gap, const platform::TextMetrics& metrics)
{
    PanelLayout panel;
    panel.frame = frame;
    panel.title = FittedTitle(series, frame.height, metrics);
    panel.titleAt = {Edge + AxisTitleSize, frame.top + frame.height / 2.0};
    const PanelMapping map(frame, time, scale);
    for (const ValueTick& tick : scale.ticks)
        panel.valueMarks.push_back({Crisp(map.y(tick.value)), tick.label});
    PlaceSeries(series, map, gap, panel);
    if (series.points.empty())
        panel.note = "no values";
    return panel;
}

std::string DateText(UtcTime time) { return IsoText(time).substr(0, 10); }

std::string TimeTitle(UtcTime from, UtcTime to)
{
    const std::string first = DateText(from);
    const std::string last = DateText(std::max(from, to - milliseconds{1}));
    return "Time (UTC), " + first + (last == first ? "" : " to " + last);
}

} // namespace

int DefaultChartWidth() { return 1200; }

int DefaultChartHeight(std::size_t panels)
{
    const double n = static_cast<double>(std::max<std::size_t>(panels, 1));
    return static_cast<int>(PanelsTop + BottomMargin + n * DefaultPanelHeight + (n - 1.0) * PanelSpacing);
}

int MinimumChartHeight(std::size_t panels)
{
    const double n = static_cast<double>(std::max<std::size_t>(panels, 1));
    return static_cast<int>(std::ceil(PanelsTop + BottomMargin + n * MinimumPanelHeight + (n - 1.0) * PanelSpacing));
}

ChartLayout LayOutChart(const ChartRequest& request, const platform::TextMetrics& metrics)
{
    ChartLayout layout;
    layout.width = request.width;
    layout.height = request.height;
    layout.title = request.title;
    layout.titleAt = {request.width / 2.0, TitleBaseline};

    const double panelHeight = PanelHeight(request.height, request.series.size());
    std::vector<ValueScale> scales;
    std::size_t longest = 0;
    for (const ChartSeries& series : request.series) {
        scales.push_back(ScaleOf(series, panelHeight));
        longest = std::max(longest, LongestLabel(scales.back()));
    }
    const double left = Crisp(Edge + AxisTitleSize + TitleGap + static_cast<double>(longest) * TickCharWidth);
    const double width = std::floor(request.width - left - RightMargin);
    const TimeMapping timeMap(left, width, request.from, request.to);

    for (std::size_t i = 0; i < request.series.size(); ++i) {
        const double top = PanelsTop + static_cast<double>(i) * (panelHeight + PanelSpacing);
        const RectF frame{left, Crisp(top), width, std::floor(panelHeight)};
        layout.panels.push_back(PanelOf(request.series[i], frame, timeMap, scales[i], request.gap, metrics));
    }

    const TimeScale time = NiceTimeScale(request.from, request.to, width - 2 * Inset, TickCharWidth);
    for (const TimeTick& tick : time.ticks)
        layout.timeMarks.push_back({Crisp(timeMap.x(tick.time)), tick.label});
    const double bottom = layout.panels.empty() ? PanelsTop : layout.panels.back().frame.bottom();
    layout.timeLabelsBaseline = bottom + 20.0;
    layout.timeTitle = TimeTitle(request.from, request.to);
    layout.timeTitleAt = {left + width / 2.0, request.height - 14.0};
    return layout;
}

} // namespace plot
