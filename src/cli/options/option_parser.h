// Command-line options in the usual GNU form: -x VALUE, -xVALUE, --name VALUE, --name=VALUE,
// flags, options whose value is optional (--name alone or --name=VALUE, never --name VALUE, so
// that what follows stays an operand; -x alone, -xN or -x N for a number), "--" ending the
// options and "-" as an operand. Each front end
// describes its options in a table and this parser applies them.
#pragma once

#include "platform/core/number_text.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct OptionRow {
    char shortName = 0;        // 0 for none
    std::string_view longName; // without the leading "--"
    bool takesValue = false;
    // Receives the value (empty for a flag); returns an error text, empty when accepted.
    std::function<std::string(std::string_view value)> apply;
    // With takesValue: the value may be left out (applied as empty). A long name takes it only
    // as --name=VALUE; a short one only as -xVALUE, or as the next argument when that is a whole
    // number in digits (-j 4, as make takes it), so that any other argument stays an operand.
    bool valueOptional = false;
};

// An option without a value that sets `target` when given.
OptionRow FlagOption(char shortName, std::string_view longName, bool& target);

// Applies the options of `arguments` through the table; the operands in order, or nothing with
// `error` saying what is wrong.
std::optional<std::vector<std::string>> ParseArguments(const std::vector<std::string_view>& arguments,
                                                       const std::vector<OptionRow>& table, std::string& error);

// The text in double quotes, as error messages show what the user gave.
std::string Quoted(std::string_view text);

// An option's value as a whole number from min to max into target ("WHAT must be a whole
// number from MIN to MAX, not "VALUE"" otherwise).
template <typename Integer>
std::function<std::string(std::string_view)> WholeInto(Integer& target, long long min, long long max, const char* what)
{
    return [&target, min, max, what](std::string_view value) -> std::string {
        const auto parsed = platform::ParseWholeInteger(value, min, max);
        if (!parsed)
            return std::string(what) + " must be a whole number from " + std::to_string(min) + " to "
                + std::to_string(max) + ", not " + Quoted(value);
        target = static_cast<Integer>(*parsed);
        return {};
    };
}

// An option's value, which must not be empty, into target ("WHAT must not be empty" otherwise).
std::function<std::string(std::string_view)> TextInto(std::string& target, const char* what);

// An option's value as a decimal number from min to max into target.
std::function<std::string(std::string_view)> NumberInto(double& target, double min, double max, const char* what);

} // namespace cli
