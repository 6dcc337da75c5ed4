// The spectrum's level scale and the threshold line's label, drawn inside SpectrumFrame's edge
// (the template has no room beside it): at the left edge a short tick at each of a few round
// levels up the frame, a step of 1, 2 or 5 times a power of ten giving at most MaxLevelTicks of
// them, each with its level just above the tick ("10k", "2000", in the axes' magnitude units,
// ui/spectrum_axes.h); at the right end the threshold line's level just above
// the line ("thr 9000"), below it when the line lies too near the top. Each label has a box one
// line of the dialog font tall, which is filled before its tick and text are drawn, so that the
// text reads on the window background and not on the bars behind it; every pixel outside the
// boxes is the bars' and the line's as the spectrum view draws them. A tick whose box would
// cover the threshold line is left out, so that the line stays whole.
#pragma once

#include "platform/window/dialog_units.h"
#include "platform/window/window.h"

#include <cstdint>
#include <string>

struct SpectrumGeometry;

inline constexpr int MaxLevelTicks = 5;
inline constexpr std::int32_t LevelTickLength = 4;

struct SpectrumLabel {
    platform::Rect box;     // filled, then the text drawn in it
    platform::Rect textBox; // inside box
    platform::TextAlign align = platform::TextAlign::Left;
    std::string text;
    std::int32_t tickY = -1; // the tick's row at the left edge, inside box; -1: no tick
    bool operator==(const SpectrumLabel&) const = default;
};

struct SpectrumScaleMarks {
    int tickCount = 0;
    std::int32_t tickLevel[MaxLevelTicks] = {}; // rising
    SpectrumLabel ticks[MaxLevelTicks];
    SpectrumLabel threshold;
};

// The levels' step for a frame whose full height is `scale` (at least 1).
std::int32_t LevelTickStep(std::int32_t scale);

// `units`: the dialog font's base units (ui/laid_out_units.h), which give a label's line height
// and its characters' width; `level` the detection level the line stands for.
void ComputeSpectrumScaleMarks(const SpectrumGeometry& geometry, std::int32_t level, platform::Size frame,
                               platform::BaseUnits units, SpectrumScaleMarks& marks);

void DrawSpectrumScaleMarks(platform::DeviceContext& canvas, const SpectrumScaleMarks& marks);
