// Numbers as people type them (an option's value, a field of a dialog) and as a stored setting
// must hold them: the whole text one number in the C locale's form, whatever the process
// locale. The one parser for every such check; what the stored files need read in the manner
// of atoi and atof is crt.h's.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// An optional sign, digits with an optional point, an optional exponent ("-1.5", "2e-3",
// ".5"), and nothing else; a finite double. Nothing for an empty text, white space, a decimal
// comma, "inf", "nan", hexadecimal, or a number beyond the double's range.
std::optional<double> ParseWholeNumber(std::string_view text);

// An optional sign and decimal digits, and nothing else, from min to max.
std::optional<long long> ParseWholeInteger(std::string_view text, long long min, long long max);

} // namespace platform
