// The options of korvale-plot.
#pragma once

#include "plot/utc_time.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr char PlotProgram[] = "korvale-plot"; // the program's name in its messages

enum class ChartFormat { Png, Svg };

struct PlotOptions {
    std::vector<std::string> inputs; // daily logs and directories of them
    std::string output;              // the chart; empty for none
    ChartFormat format = ChartFormat::Png;
    std::string csv;                  // the tidy table; "-" for standard output; empty for none
    std::optional<double> gapSeconds; // absent: found from the frames (plot::DerivedGap); 0: every
                                      // frame joined to the next
    std::optional<plot::UtcTime> from;
    std::optional<plot::UtcTime> to;
    int width = 0; // 0: the default size
    int height = 0;
    bool rescale = false;
    bool help = false;
    bool version = false;
};

// The options the arguments give, or nothing with `error` the usage error.
std::optional<PlotOptions> ParsePlotOptions(const std::vector<std::string_view>& arguments, std::string& error);

extern const char PlotUsage[];

} // namespace cli
