// The moment a recording's timeline starts at, as korvale-decode's --start-time gives it: a
// date and time in ISO 8601 that says its zone, the span of times a recording can have been
// made in, and the reading of the digits in such times.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

using UtcMoment = std::chrono::sys_time<std::chrono::milliseconds>;

// A date, "T" (or a blank), "hh:mm", "hh:mm:ss" or "hh:mm:ss.mmm", then "Z" or the offset from
// UTC ("+02:00", "+0200", "+02", "-05:00" …): 2026-06-01T23:59:50Z is
// 2026-06-02T01:59:50+02:00. Nothing for anything else, a time that does not say its zone among
// them.
std::optional<UtcMoment> ParseZonedTime(std::string_view text);

// Exactly `width` decimal digits at `at` in `text` as a number; -1 for anything else.
int DecimalDigits(std::string_view text, std::size_t at, std::size_t width);

// Why `time` cannot be when a recording was made: it is before 1990, or more than a day after
// `now`; empty when it can be.
std::string RecordingTimeError(UtcMoment time, UtcMoment now);

} // namespace cli
