#include "plot/parameter_columns.h"

#include "platform/core/crt.h"
#include "platform/core/text_encoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plot {

std::vector<ParameterColumn> ParameterColumns(const settings::TelemetryParameter* parameters, std::int32_t count)
{
    std::vector<ParameterColumn> columns;
    for (std::int32_t i = 0; i < std::clamp(count, 1, settings::MaxParameters); ++i) {
        const settings::TelemetryParameter& p = parameters[i];
        columns.push_back({platform::Windows1252ToUtf8(std::string_view(p.name, strnlen(p.name, sizeof p.name))),
                           platform::Windows1252ToUtf8(std::string_view(p.units, strnlen(p.units, sizeof p.units))),
                           p.offset, p.multiplier});
    }
    return columns;
}

std::string ColumnTitle(const ParameterColumn& column)
{
    return column.units.empty() ? column.name : column.name + " (" + column.units + ")";
}

std::optional<double> ParameterValue(const DataRecord& record, std::size_t index, const ParameterColumn& column,
                                     ValueSource source)
{
    if (index >= record.parameterCount())
        return std::nullopt;
    if (source == ValueSource::Logged)
        return record.values[index];
    // As the receiver scales (the product first, then the offset) and logs (four significant
    // digits), so that both sources are alike.
    const double value = record.bytes[index] * column.multiplier + column.offset;
    return std::isfinite(value) ? platform::ParseDouble(platform::FormatG(value, 4)) : value;
}

} // namespace plot
