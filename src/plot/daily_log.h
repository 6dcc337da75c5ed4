// Reading the daily CSV event log back: every line must be a record exactly as the event log
// writes it (product and version, UTC time stamp, kind, and for Data the frame, five raw
// bytes and five values, each line ended by CR LF). Open, Start, Stop and Close records are
// checked and passed over; Data records are kept.
#pragma once

#include "plot/utc_time.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plot {

inline constexpr std::size_t LoggedParameters = 5; // every Data record carries five bytes and values

struct DataRecord {
    UtcTime time;
    std::string frame; // as received: two hexadecimal digits per byte, the low digit first
    std::array<std::int32_t, LoggedParameters> bytes{};
    std::array<double, LoggedParameters> values{}; // as logged, to four significant digits

    // How many parameters the frame carried: the bytes and values beyond are 0.
    std::size_t parameterCount() const { return frame.size() / 2; }
};

struct ParsedLine {
    enum class Kind { Event, Data, Invalid };
    Kind kind = Kind::Invalid;
    DataRecord data;   // for Data
    std::string error; // for Invalid: why the line is not a record
};

// One line without its CR LF.
ParsedLine ParseLogLine(std::string_view line);

// No record is longer; a longer line is refused before it is all read.
inline constexpr std::size_t MaxLogLineBytes = 1024;

// A log taken a line at a time, as it is read; the first line that is not a record ends it,
// and errors name the log as `name` and give the line number.
class DailyLogParser {
public:
    explicit DailyLogParser(std::string_view name) : name_(name) {}

    // One line without its LF; `ended` is false for a last line that the file ends in the
    // middle of. False once the log has an error.
    bool add(std::string_view line, bool ended = true);
    // The next line is longer than MaxLogLineBytes.
    void refuseLongLine();

    // Why the log is not one: the file and the line; empty while every line was a record.
    const std::string& error() const { return error_; }
    // The Data records in the order of the file.
    std::vector<DataRecord> takeRecords() { return std::move(records_); }

private:
    bool fail(const std::string& reason);

    std::string name_;
    std::size_t lineNumber_ = 0;
    std::vector<DataRecord> records_;
    std::string error_;
};

} // namespace plot
