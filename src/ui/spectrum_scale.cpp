/*
 * Lays out and paints the level labels that sit on top of the spectrum's bars.
 * ComputeSpectrumScaleMarks takes a finished SpectrumGeometry, picks round levels with
 * LevelTickStep and places each through SpectrumRowOf, the same mapping the bars use, so labels
 * and bars agree. DrawSpectrumScaleMarks then paints the result and has to run after the bars,
 * because it fills each label's box first.
 */
#include "ui/spectrum_scale.h"

#include "ui/spectrum_axes.h"
#include "ui/spectrum_view.h"

#include <algorithm>

namespace {

constexpr int LabelGap = 1;                    // pixels between a tick and its label's text
constexpr std::size_t ThresholdLabelChars = 9; // the box's width in characters: "thr 9999k"
constexpr std::size_t TickLabelChars = 5;      // "2000", "500k"

// A box one line tall whose bottom is the row just above `y` where the frame has room above it,
// else whose top is the row just below it.
platform::Rect LineBesideRow(std::int32_t y, std::int32_t left, std::int32_t right, std::int32_t lineHeight)
{
    // Bottom edges are exclusive, so row y itself stays outside the box either way. With a line
    // height of 13, y = 20 gives rows 7 to 19 and y = 5 gives rows 6 to 18.
    if (y - lineHeight >= 0)
        return {left, y - lineHeight, right, y};
    return {left, y + 1, right, y + 1 + lineHeight};
}

std::int32_t CharsWidth(std::size_t chars, platform::BaseUnits units)
{
    return static_cast<std::int32_t>(chars) * std::max(units.width, 1);
}

bool CoversRow(const platform::Rect& box, std::int32_t y) { return y >= box.top && y < box.bottom; }

} // namespace

std::int32_t LevelTickStep(std::int32_t scale)
{
    // The integer quotient is the number of multiples of the step up to full scale, and the first
    // step with few enough wins. For 43000, 5000 would give 8 ticks and 10000 gives 4, so the step
    // is 10000. The largest 32-bit scale ends at 500000000, which still fits the return type.
    const std::int64_t full = std::max<std::int64_t>(scale, 1);
    for (std::int64_t power = 1;; power *= 10) {
        for (const std::int64_t factor : {1, 2, 5}) {
            const std::int64_t step = factor * power;
            if (full / step <= MaxLevelTicks)
                return static_cast<std::int32_t>(step);
        }
    }
}

void ComputeSpectrumScaleMarks(const SpectrumGeometry& geometry, std::int32_t level, platform::Size frame,
                               platform::BaseUnits units, SpectrumScaleMarks& marks)
{
    const std::int32_t width = std::max(frame.width, 0);
    const std::int32_t height = std::max(frame.height, 0);
    const std::int32_t lineHeight = std::max(units.height, 1);

    marks.threshold = {};
    marks.threshold.box = LineBesideRow(geometry.thresholdY,
                                        std::max(width - CharsWidth(ThresholdLabelChars, units), 0), width, lineHeight);
    marks.threshold.textBox = marks.threshold.box;
    marks.threshold.align = platform::TextAlign::Right;
    marks.threshold.text = "thr " + MagnitudeText(level);

    // Entries at or beyond tickCount are not cleared, so readers must stop at the count.
    marks.tickCount = 0;
    const std::int32_t step = LevelTickStep(geometry.SpectrumScale);
    const std::int32_t tickRight = std::min(LevelTickLength + LabelGap + CharsWidth(TickLabelChars, units), width);
    // The counter is 64 bits wide because the step past the last tick can exceed the 32-bit range
    // when the scale is near its limit.
    for (std::int64_t tick = step; tick <= geometry.SpectrumScale && marks.tickCount < MaxLevelTicks; tick += step) {
        SpectrumLabel label;
        label.tickY = SpectrumRowOf(static_cast<std::int32_t>(tick), geometry.unitsPerPixel, height);
        if (label.tickY < 0 || label.tickY >= height)
            continue;
        const platform::Rect text = LineBesideRow(label.tickY, 0, tickRight, lineHeight);
        // The text box leaves out the tick's row, so the filled box is stretched by that row. With
        // 430 units per pixel and height 100, level 10000 lands on row 77; a 13-pixel line puts
        // the text on rows 64 to 76 and the box on 64 to 77.
        label.box = {0, std::min(text.top, label.tickY), tickRight, std::max(text.bottom, label.tickY + 1)};
        if (CoversRow(label.box, geometry.thresholdY))
            continue;
        label.textBox = {std::min(LevelTickLength + LabelGap, tickRight), text.top, tickRight, text.bottom};
        label.text = MagnitudeText(static_cast<std::int32_t>(tick));
        marks.tickLevel[marks.tickCount] = static_cast<std::int32_t>(tick);
        marks.ticks[marks.tickCount++] = label;
    }
}

void DrawSpectrumScaleMarks(platform::DeviceContext& canvas, const SpectrumScaleMarks& marks)
{
    const auto draw = [&canvas](const SpectrumLabel& label) {
        canvas.fillRect(label.box, platform::SystemColour::WindowBackground);
        if (label.tickY >= 0) {
            canvas.moveTo(0, label.tickY);
            canvas.lineTo(LevelTickLength, label.tickY);
        }
        canvas.drawText(label.textBox, label.text, label.align);
    };
    for (int i = 0; i < marks.tickCount; ++i)
        draw(marks.ticks[i]);
    // Drawn last, so the threshold's label stays readable where a narrow frame makes it overlap a
    // tick's box.
    draw(marks.threshold);
}
