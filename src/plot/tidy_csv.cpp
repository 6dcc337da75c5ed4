#include "plot/tidy_csv.h"

#include "platform/core/crt.h"

namespace plot {

namespace {

std::string Field(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    return quoted + "\"";
}

} // namespace

std::string TidyCsv(const std::vector<DataRecord>& records, const std::vector<ParameterColumn>& columns,
                    ValueSource source)
{
    std::string table = "utc,frame";
    for (const ParameterColumn& column : columns)
        table += "," + Field(ColumnTitle(column));
    table += "\n";
    for (const DataRecord& record : records) {
        table += IsoText(record.time) + "," + record.frame();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::optional<double> value = ParameterValue(record, i, columns[i], source);
            table += "," + (value ? platform::FormatShortest(*value) : std::string());
        }
        table += "\n";
    }
    return table;
}

} // namespace plot
