#include "plot/chart_drawing.h"

namespace plot {

namespace {

using platform::PointF;
using platform::Rgb;
using platform::TextAnchor;
using platform::TextStyle;

constexpr Rgb Background{255, 255, 255};
constexpr Rgb Ink{34, 34, 34};
constexpr Rgb MutedInk{85, 85, 85};
constexpr Rgb Grid{228, 228, 228};
constexpr Rgb FrameLine{150, 150, 150};
// Distinct on white and for the common colour-vision deficiencies.
constexpr Rgb Palette[] = {{0, 114, 178}, {213, 94, 0}, {0, 158, 115}, {204, 121, 167}, {86, 180, 233}};

constexpr double LineWidth = 2.0;
constexpr double DotRadius = 3.0;
constexpr double LabelGap = 6.0; // between a value label and the frame

TextStyle Style(double size, Rgb colour, TextAnchor anchor, bool bold = false, bool upright = false)
{
    return {size, colour, anchor, bold, upright};
}

void DrawGrid(const PanelLayout& panel, const ChartLayout& layout, platform::ImageCanvas& canvas)
{
    const platform::RectF& f = panel.frame;
    for (const AxisMark& mark : panel.valueMarks)
        canvas.polyline({{f.left, mark.at}, {f.right(), mark.at}}, Grid, 1.0);
    for (const AxisMark& mark : layout.timeMarks)
        canvas.polyline({{mark.at, f.top}, {mark.at, f.bottom()}}, Grid, 1.0);
    canvas.polyline(
        {{f.left, f.top}, {f.right(), f.top}, {f.right(), f.bottom()}, {f.left, f.bottom()}, {f.left, f.top}},
        FrameLine, 1.0);
}

void DrawValueAxis(const PanelLayout& panel, platform::ImageCanvas& canvas)
{
    const TextStyle labels = Style(TickLabelSize, MutedInk, TextAnchor::End);
    for (const AxisMark& mark : panel.valueMarks)
        canvas.text({panel.frame.left - LabelGap, mark.at + TickLabelSize * 0.35}, mark.label, labels);
    TextStyle title = AxisTitleStyle;
    title.colour = Ink;
    canvas.text(panel.titleAt, panel.title, title);
}

void DrawValues(const PanelLayout& panel, Rgb colour, platform::ImageCanvas& canvas)
{
    for (const std::vector<PointF>& line : panel.lines)
        canvas.polyline(line, colour, LineWidth);
    for (const PointF& dot : panel.dots)
        canvas.dot(dot, DotRadius, colour);
    if (!panel.note.empty())
        canvas.text({panel.frame.left + panel.frame.width / 2.0, panel.frame.top + panel.frame.height / 2.0},
                    panel.note, Style(AxisTitleSize, MutedInk, TextAnchor::Middle));
}

} // namespace

Rgb SeriesColour(std::size_t panel) { return Palette[panel % std::size(Palette)]; }

void DrawChart(const ChartLayout& layout, platform::ImageCanvas& canvas)
{
    canvas.fillRect({0.0, 0.0, static_cast<double>(layout.width), static_cast<double>(layout.height)}, Background);
    canvas.text(layout.titleAt, layout.title, Style(TitleSize, Ink, TextAnchor::Middle, true));
    for (std::size_t i = 0; i < layout.panels.size(); ++i) {
        const PanelLayout& panel = layout.panels[i];
        canvas.beginGroup("panel");
        DrawGrid(panel, layout, canvas);
        DrawValueAxis(panel, canvas);
        DrawValues(panel, SeriesColour(i), canvas);
        canvas.endGroup();
    }
    const TextStyle timeLabels = Style(TickLabelSize, MutedInk, TextAnchor::Middle);
    for (const AxisMark& mark : layout.timeMarks)
        canvas.text({mark.at, layout.timeLabelsBaseline}, mark.label, timeLabels);
    canvas.text(layout.timeTitleAt, layout.timeTitle, Style(AxisTitleSize, Ink, TextAnchor::Middle, true));
}

} // namespace plot
