// --config FILE: options kept in a file, one per line as its long name without the dashes
// ("log-dir = /var/lib/korvale", "no-log", "limit = PA Temp<60"), with '#' comments and blank
// lines. Each line is applied through the program's own option table, where --config stands
// among the arguments, so the options given after it override the file's and a repeatable
// option repeats. A line that is not an option, a bad value or a file that cannot be read is a
// usage error naming the file and the line.
#pragma once

#include "cli/options/option_parser.h"

#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr std::size_t MaxConfigLineBytes = 4096;
inline constexpr std::size_t MaxConfigLines = 10000;

// The row of --config FILE, reading through `table` (which must outlive the parse; the row
// may be added to it).
OptionRow ConfigOption(const std::vector<OptionRow>& table);

// A line of a config file as the argument it stands for ("--log-dir=/var/lib/korvale", "--no-log"),
// empty for a comment or a blank line; nothing, with the reason, for a line that is no option.
std::optional<std::string> ConfigLineArgument(std::string_view line, std::string& error);

// The help line of --config.
std::string ConfigUsage();

} // namespace cli
