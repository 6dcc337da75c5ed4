// Command-line options in the usual GNU form: -x VALUE, -xVALUE, --name VALUE, --name=VALUE,
// flags, "--" ending the options and "-" as an operand. Each front end describes its options
// in a table and this parser applies them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct OptionSpec {
    char shortName = 0;         // 0 for none
    std::string_view longName;  // without the leading "--"
    bool takesValue = false;
    // Receives the value (empty for a flag); returns an error text, empty when accepted.
    std::function<std::string(std::string_view value)> apply;
};

// An option without a value that sets `target` when given.
OptionSpec FlagOption(char shortName, std::string_view longName, bool& target);

struct ParsedArguments {
    std::vector<std::string> operands;
    std::string error; // empty on success
};

ParsedArguments ParseArguments(const std::vector<std::string_view>& arguments, const std::vector<OptionSpec>& specs);

// A whole text that is a decimal integer within [min, max]; nothing otherwise.
std::optional<long long> ParseWholeInteger(std::string_view text, long long min, long long max);

// A whole text that is a finite decimal number; nothing otherwise.
std::optional<double> ParseWholeNumber(std::string_view text);

} // namespace cli
