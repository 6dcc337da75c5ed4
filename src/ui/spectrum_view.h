// The spectrum view: the latest block's 128 magnitudes as vertical bars in SpectrumFrame, bin 0
// at the left, on a linear scale whose full height is SpectrumScale, with the detection level
// drawn across as a line, the level scale and the line's label inside the frame's edge
// (ui/spectrum_scale.h). Redrawn from scratch on every RedrawMessage while capture runs, with
// the axes in the strip below the frame (ui/spectrum_axes.h).
#pragma once

#include "analysis/spectrum_analyser.h"
#include "context/decoder_context.h"
#include "platform/window/window.h"

#include <cstdint>

inline constexpr std::int32_t SpectrumScaleFloor = 10000;

// Where one redraw puts its pixels, in the frame's coordinates (y grows downwards, y = height is
// the row just below the frame).
struct SpectrumGeometry {
    std::int32_t SpectrumScale = SpectrumScaleFloor; // the magnitude drawn at full height
    double unitsPerPixel = 0.0;
    // Bin k covers the columns barLeft[k] .. barRight[k] - 1 (none when they are equal), each
    // with a line from (x, height) up to, not including, (x, barTop[k]). A bar that would reach
    // above the frame is cut at -1: it then covers every row of the frame.
    std::int32_t barLeft[analysis::BinCount] = {};
    std::int32_t barRight[analysis::BinCount] = {};
    std::int32_t barTop[analysis::BinCount] = {};
    std::int32_t thresholdY = 0; // the line across the frame at the detection level
};

// The row of a magnitude in a frame `height` pixels tall: height - trunc(value / unitsPerPixel),
// -1 for one above the frame's top.
std::int32_t SpectrumRowOf(std::int32_t value, double unitsPerPixel, std::int32_t height);

// The larger of peak and level, raised to SpectrumScaleFloor.
std::int32_t ComputeSpectrumScale(std::int32_t peak, std::int32_t level);

void ComputeSpectrumGeometry(const std::int32_t* magnitudes, std::int32_t peak, std::int32_t level, std::int32_t width,
                             std::int32_t height, SpectrumGeometry& geometry);

// Draws the running capture's latest snapshot into the main window's SpectrumFrame and its axes
// into SpectrumAxis (where the window has it); draws nothing while capture is idle.
void DrawSpectrum(DecoderContext& context, platform::WindowHandle mainWindow);
