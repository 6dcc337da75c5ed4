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
    int width = 0;               // 0: DefaultChartWidth()
    int height = 0;              // 0: DefaultChartHeight() for the parameters
    std::optional<UtcTime> from; // the time axis; absent: the first record's time
    std::optional<UtcTime> to;   // absent: the last record's time
    std::chrono::milliseconds gap{0};
    ValueSource source = ValueSource::Logged;
};

// Records in time order, at least one. A time axis without width is widened to a minute
// around its moment; values that are not finite (an "INF" in the log) are left out.
ChartRequest BuildChartRequest(const std::vector<DataRecord>& records, const std::vector<ParameterColumn>& columns,
                               const ChartOptions& options);

} // namespace plot
