// The Data records as one tidy table for spreadsheets and data tools: a header line, then one
// row per record with its UTC time, its frame and one column per parameter.
#pragma once

#include "plot/parameter_columns.h"

#include <string>
#include <vector>

namespace plot {

// Header "utc,frame,NAME (UNITS),..."; each row the record's ISO 8601 time
// (2026-12-22T01:24:15.605Z), its frame text and each parameter's value as the shortest text
// that reads back as the same number ("23.04", "-102.5", "25500"; empty where the frame did not
// carry the parameter). A field holding a comma, a quote or a line end is quoted, its quotes
// doubled. Lines end in LF.
std::string TidyCsv(const std::vector<DataRecord>& records, const std::vector<ParameterColumn>& columns,
                    ValueSource source);

} // namespace plot
