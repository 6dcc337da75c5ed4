// What a chart of Data records shows: one series per parameter in use, the time axis and the
// title.
#pragma once

#include "plot/chart_layout.h"
#include "plot/daily_log.h"
#include "plot/parameter_columns.h"

#include <chrono>
#include <optional>
#include <vector>

namespace plot {

struct ChartOptions {
    int width = 0;                                // 0: DefaultChartWidth()
    int height = 0;                               // 0: DefaultChartHeight() for the parameters
    std::optional<UtcTime> from;                  // the time axis; absent: the first record's time
    std::optional<UtcTime> to;                    // absent: the last record's time
    std::optional<std::chrono::milliseconds> gap; // 0 joins all; absent: DerivedGap(records)
    ValueSource source = ValueSource::Logged;
};

// The gap when none is given: DerivedGapIntervals times the median interval between
// consecutive records, so that a frame or two missed is joined over and a silence of several
// intervals breaks the line, and never less than MinimumDerivedGap, the gap that telemetry of a
// frame every few seconds has always been drawn with (nor for a record alone, or records
// logged twice at the same moments). Records in time order.
inline constexpr int DerivedGapIntervals = 3;
inline constexpr std::chrono::milliseconds MinimumDerivedGap{60'000};
std::chrono::milliseconds DerivedGap(const std::vector<DataRecord>& records);

// Records in time order, at least one. A time axis without width is widened to a minute
// around its moment; values that are not finite (an "INF" in the log) are left out.
ChartRequest BuildChartRequest(const std::vector<DataRecord>& records, const std::vector<ParameterColumn>& columns,
                               const ChartOptions& options);

} // namespace plot
