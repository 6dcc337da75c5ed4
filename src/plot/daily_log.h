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

// What a chart and a table need of a Data record, and no more: a year of one-minute frames is
// half a million of them. The frame's text follows from its bytes.
struct DataRecord {
    UtcTime time;
    std::array<std::uint8_t, LoggedParameters> bytes{};
    std::uint8_t parameters = 0;                   // how many the frame carried: the bytes and values beyond are 0
    std::array<double, LoggedParameters> values{}; // as logged, to four significant digits

    std::size_t parameterCount() const { return parameters; }
    // As received: two hexadecimal digits per byte, the low digit first ("0A2D96").
    std::string frame() const;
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

// A log taken a line at a time, as it is read, its Data records added to `records` in the order
// of the file; the first line that is not a record ends it, and errors name the log as `name`
// and give the line number.
class DailyLogParser {
public:
    DailyLogParser(std::string_view name, std::vector<DataRecord>& records) : name_(name), records_(records) {}

    // One line without its LF; `ended` is false for a last line that the file ends in the
    // middle of. False once the log has an error.
    bool add(std::string_view line, bool ended = true);
    // The next line is longer than MaxLogLineBytes.
    void refuseLongLine();

    // Why the log is not one: the file and the line; empty while every line was a record.
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& reason);

    std::string name_;
    std::size_t lineNumber_ = 0;
    std::vector<DataRecord>& records_;
    std::string error_;
};

} // namespace plot
