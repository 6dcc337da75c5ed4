// Finding the daily logs a user names, reading them and merging their Data records.
#pragma once

#include "plot/daily_log.h"

#include <optional>
#include <string>
#include <vector>

namespace plot {

// Whether a file name is a daily log's: "KORVALE", eight digits of the date, ".csv".
bool IsDailyLogName(std::string_view fileName);

// A file operand as it is; a directory as the daily logs directly in it, in name order (that
// is, date order). A file named twice, directly or through a directory, is read once. Nothing,
// with `error` set, for a directory that cannot be listed or holds no daily log.
std::optional<std::vector<std::string>> FindLogs(const std::vector<std::string>& operands, std::string& error);

// Every log read a line at a time and its Data records merged in time order. Nothing, with
// `error` set, when a log cannot be read or is not a KORVALE log (the first such).
std::optional<std::vector<DataRecord>> LoadLogs(const std::vector<std::string>& paths, std::string& error);

// The records of several logs in time order. Records stamped with the same millisecond keep
// the order of the logs, and of the lines within a log.
std::vector<DataRecord> MergeInTimeOrder(std::vector<std::vector<DataRecord>> logs);

// Keeps the records at or after `from` and before `to` (either may be absent).
void KeepBetween(std::vector<DataRecord>& records, std::optional<UtcTime> from, std::optional<UtcTime> to);

} // namespace plot
