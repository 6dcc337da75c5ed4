// Number parsing and formatting as the stored settings and the log expect them, and the comma
// lists they are written in: in the manner of the C runtime's atoi, atof, "%d" and "%G", but
// independent of the process locale (the decimal point is always a full stop) and with the
// exponent of "%G" padded to at least three digits (2.55E+004), the three-digit exponent that
// stored logs and settings carry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Leading white space, an optional sign, then decimal digits up to the first other character;
// no digits give 0. A value beyond the int range saturates at INT_MIN or INT_MAX.
int ParseInt(std::string_view text);

// Leading white space, an optional sign, digits with an optional decimal point, an optional
// exponent; conversion ends at the first other character, and no number gives 0.0. A value
// beyond the double range gives plus or minus infinity, one too small for it gives 0.
double ParseDouble(std::string_view text);

// "%d", or "%*d" right-aligned in a field of the given width.
std::string FormatInt(int value, int width = 0);

// "%0*d": zeros before the digits (after a minus sign) up to the field width ("07", "2026").
std::string FormatZeroFilled(int value, int width);

// "%.*G": at most `precision` significant digits, trailing zeros and point removed, exponent
// form (upper-case E, sign, at least three digits) when the exponent is below -4 or at least
// the precision. "%G" is precision 6, the telemetry values use 4.
std::string FormatG(double value, int precision = 6);

// The shortest text that reads back as the same double ("0.1", "2e-05", "inf").
std::string FormatShortest(double value);

// The pieces of `text` between the commas, empty ones included ("a,,b" gives a, "", b).
std::vector<std::string_view> SplitAtCommas(std::string_view text);

} // namespace platform
