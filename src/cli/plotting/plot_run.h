// A korvale-plot run: the stored parameter table, the logs read and merged, then the tidy
// table and the chart written.
#pragma once

#include "cli/options/plot_options.h"
#include "platform/image/image_canvas.h"

#include <cstdio>
#include <functional>
#include <memory>

namespace cli {

// A canvas of the chart's format and size.
using CanvasMaker = std::function<std::unique_ptr<platform::ImageCanvas>(ChartFormat format, int width, int height)>;

// Returns the exit status: 0, 1 when a log or an output failed, 2 for a chart too small for
// the parameters. Errors go to `errors`, a table for "-" to `out`.
int RunPlot(const PlotOptions& options, const CanvasMaker& makeCanvas, std::FILE* out, std::FILE* errors);

} // namespace cli
