#include "plot/chart_request.h"

#include "platform/core/crt.h"
#include "resources/product.h"

#include <algorithm>
#include <cmath>

namespace plot {

namespace {

using namespace std::chrono;

// "2026-12-22 01:24:15", or only the time of day when it is on `sameDay`'s date.
std::string SecondsText(UtcTime time, UtcTime sameDay)
{
    const std::string iso = IsoText(time);
    const std::string clock = iso.substr(11, 8);
    return floor<days>(time) == floor<days>(sameDay) ? clock : iso.substr(0, 10) + " " + clock;
}

std::string Title(const std::vector<DataRecord>& records)
{
    const UtcTime first = records.front().time;
    const UtcTime last = records.back().time;
    const auto count = static_cast<int>(records.size());
    return std::string(resources::ProductName) + " telemetry: " + platform::FormatInt(count)
        + (count == 1 ? " frame, " : " frames, ") + IsoText(first).substr(0, 10) + " " + SecondsText(first, first)
        + (count == 1 ? "" : " to " + SecondsText(last, first)) + " UTC";
}

ChartSeries SeriesOf(const std::vector<DataRecord>& records, std::size_t index, const ParameterColumn& column,
                     ValueSource source)
{
    ChartSeries series;
    series.title = ColumnTitle(column);
    series.shortTitle = column.name;
    series.points.reserve(records.size());
    for (const DataRecord& record : records)
        if (const std::optional<double> value = ParameterValue(record, index, column, source);
            value && std::isfinite(*value))
            series.points.push_back({record.time, *value});
    return series;
}

} // namespace

milliseconds DerivedGap(const std::vector<DataRecord>& records)
{
    std::vector<milliseconds> intervals;
    for (std::size_t i = 1; i < records.size(); ++i)
        intervals.push_back(records[i].time - records[i - 1].time);
    if (intervals.empty())
        return MinimumDerivedGap;
    const auto middle = intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2);
    std::nth_element(intervals.begin(), middle, intervals.end());
    milliseconds median = *middle;
    if (intervals.size() % 2 == 0) // the mean of the two middle ones
        median = (*std::max_element(intervals.begin(), middle) + median) / 2;
    return std::max(MinimumDerivedGap, median * DerivedGapIntervals);
}

ChartRequest BuildChartRequest(const std::vector<DataRecord>& records, const std::vector<ParameterColumn>& columns,
                               const ChartOptions& options)
{
    ChartRequest request;
    request.width = options.width > 0 ? options.width : DefaultChartWidth();
    request.height = options.height > 0 ? options.height : DefaultChartHeight(columns.size());
    request.title = Title(records);
    for (std::size_t i = 0; i < columns.size(); ++i)
        request.series.push_back(SeriesOf(records, i, columns[i], options.source));
    request.from = options.from.value_or(records.front().time);
    request.to = options.to.value_or(records.back().time);
    if (request.to <= request.from) {
        request.from -= seconds{30};
        request.to = request.from + minutes{1};
    }
    request.gap = options.gap ? *options.gap : DerivedGap(records);
    return request;
}

} // namespace plot
