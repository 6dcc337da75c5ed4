// The parameters as the plots and tables show them: names and units from the stored parameter
// table, and each record's value of each parameter, as logged or scaled afresh.
#pragma once

#include "context/telemetry_parameter.h"
#include "plot/daily_log.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plot {

struct ParameterColumn {
    std::string name;  // UTF-8
    std::string units; // UTF-8
    double offset = 0.0;
    double multiplier = 0.0;
};

// The parameters in use, the first `count` of the table (brought into 1 to 5).
std::vector<ParameterColumn> ParameterColumns(const settings::TelemetryParameter* parameters, std::int32_t count);

// "PA Temp (°C)"; the name alone for a parameter without units.
std::string ColumnTitle(const ParameterColumn& column);

// Logged: the value the receiver showed and logged. Rescaled: the logged raw byte scaled with
// the table's present offset and multiplier (after a recalibration), to four significant
// digits as the receiver would show it now.
enum class ValueSource { Logged, Rescaled };

// Parameter `index` (0 for the first) of a record; nothing when its frame did not carry it.
std::optional<double> ParameterValue(const DataRecord& record, std::size_t index, const ParameterColumn& column,
                                     ValueSource source);

} // namespace plot
