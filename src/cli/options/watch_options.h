// The options of the watch, which korvale-decode and korvale share: the limits that say what is
// healthy for a parameter (--limit, repeatable) and the silence time (--silence), given ones
// taking the place of those stored with the parameter table for the run; and the program run
// for every event (--on-alarm).
#pragma once

#include "cli/options/option_parser.h"
#include "watch/limit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct WatchOptions {
    std::vector<watch::Limit> limits;            // given; none: the stored ones
    std::optional<std::uint32_t> silenceSeconds; // given; none: the stored one
    std::string onAlarm;                         // the alarm hook's program; empty: none
};

// The rows of --limit, --silence and --on-alarm.
void AddWatchOptions(std::vector<OptionRow>& table, WatchOptions& options);

// The checks once all are parsed (the alarm hook's program can be run); a usage error, empty
// when they are good.
std::string CheckWatchOptions(const WatchOptions& options);

// The help lines of those options.
std::string WatchUsage();

// A silence time in seconds: minutes as a number alone, or with "s", "m" or "h" ("10", "90s",
// "1.5h"), from 1 s to a week; nothing, with the reason, otherwise.
std::optional<std::uint32_t> ParseSilenceTime(std::string_view text, std::string& error);

} // namespace cli
