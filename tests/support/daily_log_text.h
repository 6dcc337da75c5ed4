// A daily log's text parsed in memory, as the log reader parses a file a line at a time: for the
// tests of the parser, which give it texts rather than files.
#pragma once

#include "plot/daily_log.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plot {

// Its Data records in the order of the text, or nothing with `error` naming the log and the line.
inline std::optional<std::vector<DataRecord>> ParseDailyLog(std::string_view text, std::string_view name,
                                                            std::string& error)
{
    std::vector<DataRecord> records;
    DailyLogParser parser(name, records);
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (!parser.add(text.substr(0, end), end < text.size())) {
            error = parser.error();
            return std::nullopt;
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return records;
}

} // namespace plot
