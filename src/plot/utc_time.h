// Moments in UTC to the millisecond, as the daily log stamps them and as a user gives them.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace plot {

using UtcTime = std::chrono::sys_time<std::chrono::milliseconds>;

// The log's time stamp "yyyymmdd hh:mm:ss.mmm" (every field zero-filled, a real date and
// time of day); nothing for anything else.
std::optional<UtcTime> ParseLogTime(std::string_view text);

// ISO 8601 as people write it: a date "2026-12-22", optionally followed by "T" or a blank and
// "hh:mm", "hh:mm:ss" or "hh:mm:ss.mmm", optionally ending in "Z"; always UTC.
std::optional<UtcTime> ParseUtcArgument(std::string_view text);

// 2026-12-22T09:26:53.589Z
std::string IsoText(UtcTime time);

} // namespace plot
