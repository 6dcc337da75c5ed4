// Draws a laid-out chart on an image canvas.
#pragma once

#include "platform/image/image_canvas.h"
#include "plot/chart_layout.h"

#include <cstddef>

namespace plot {

// The colour of the values in panel `panel` (0 for the first); the palette repeats.
platform::Rgb SeriesColour(std::size_t panel);

// Each panel is drawn as one group of kind "panel".
void DrawChart(const ChartLayout& layout, platform::ImageCanvas& canvas);

} // namespace plot
