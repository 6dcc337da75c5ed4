/*
 * Computes and paints the axis strip in two steps: ComputeSpectrumAxes turns the level, scale and
 * strip size into tick columns, text boxes and a caption, and DrawSpectrumAxes puts that result on
 * a canvas. Nothing is kept between redraws. MagnitudeText also words the labels of the level
 * scale inside the frame.
 */
#include "ui/spectrum_axes.h"

#include "analysis/spectrum_analyser.h"
#include "analysis/tone_detector.h"

#include <algorithm>
#include <charconv>

namespace {

// The frame's bin k covers the columns k * width / 128 up to (k + 1) * width / 128 - 1.
std::int32_t CentreColumnOf(std::int32_t bin, std::int32_t width)
{
    // At width 384 bin 10 covers columns 30 to 32, giving 31. At width 64 both its edges are 5, so
    // it has no column of its own and the shared edge is returned.
    const std::int64_t left = static_cast<std::int64_t>(bin) * width / analysis::BinCount;
    const std::int64_t right = static_cast<std::int64_t>(bin + 1) * width / analysis::BinCount;
    return static_cast<std::int32_t>(right > left ? (left + right - 1) / 2 : left);
}

} // namespace

std::string MagnitudeText(std::int32_t value)
{
    const bool thousands = value >= 10000;
    char digits[16];
    // The division truncates, so 43999 reads "43k".
    const auto written = std::to_chars(digits, digits + sizeof digits, thousands ? value / 1000 : value);
    std::string text(digits, written.ptr);
    if (thousands)
        text += 'k';
    return text;
}

void ComputeSpectrumAxes(std::int32_t level, std::int32_t scale, platform::Size strip, SpectrumAxes& axes)
{
    const std::int32_t width = std::max(strip.width, 0);
    const std::int32_t height = std::max(strip.height, 0);
    for (int i = 0; i < 4; ++i) {
        axes.toneTickX[i] = CentreColumnOf(analysis::RowBins[i], width);
        axes.toneTickX[4 + i] = CentreColumnOf(analysis::ColumnBins[i], width);
    }
    // Capping each edge at the width keeps the boxes in order: a strip too narrow for the group
    // label gets an empty level box, not a reversed one.
    const std::int32_t columnGroupStart = std::min(axes.toneTickX[4], width);
    const std::int32_t rowGroupEnd = std::max(columnGroupStart - 1, 0);
    const std::int32_t levelStart = std::min(columnGroupStart + SpectrumAxisGroupLabelWidth, width);
    axes.rowGroupBox = {0, 0, rowGroupEnd, height};
    axes.columnGroupBox = {columnGroupStart, 0, levelStart, height};
    axes.levelBox = {levelStart, 0, width, height};
    axes.levelText = "thr " + MagnitudeText(level) + "/" + MagnitudeText(scale);
}

void DrawSpectrumAxes(platform::DeviceContext& canvas, platform::Size strip, const SpectrumAxes& axes)
{
    canvas.fillRect({0, 0, strip.width, strip.height}, platform::SystemColour::WindowBackground);
    for (const std::int32_t x : axes.toneTickX) {
        canvas.moveTo(x, 0);
        canvas.lineTo(x, SpectrumAxisTickLength);
    }
    canvas.drawText(axes.rowGroupBox, RowGroupLabel, platform::TextAlign::Right);
    canvas.drawText(axes.columnGroupBox, ColumnGroupLabel, platform::TextAlign::Left);
    canvas.drawText(axes.levelBox, axes.levelText, platform::TextAlign::Right);
}
