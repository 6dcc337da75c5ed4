#include "plot/axis_ticks.h"

#include "platform/core/clock.h"
#include "platform/core/crt.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace plot {

namespace {

using namespace std::chrono;

constexpr double Fuzz = 1e-9; // of a step: rounding left by the division

int DecimalsFor(double step) { return std::max(0, static_cast<int>(std::ceil(-std::log10(step) - Fuzz))); }

std::string ValueLabel(double value, double step)
{
    if (std::fabs(value) < step * Fuzz)
        value = 0.0; // never "-0"
    const int decimals = DecimalsFor(step);
    char buffer[400];
    const auto result = decimals <= 9 && std::fabs(value) < 1e15
        ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals)
        : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

// Whole steps from the one at or below min to the one at or above max.
ValueScale ScaleWithStep(double min, double max, double step)
{
    ValueScale scale;
    scale.step = step;
    const double first = std::floor(min / step + Fuzz);
    const double last = std::ceil(max / step - Fuzz);
    scale.low = first * step;
    scale.high = last * step;
    for (double k = first; k <= last; ++k)
        scale.ticks.push_back({k * step, ValueLabel(k * step, step)});
    return scale;
}

std::string ClockLabel(const platform::SystemTime& t, bool seconds)
{
    std::string label = platform::FormatZeroFilled(t.hour, 2) + ":" + platform::FormatZeroFilled(t.minute, 2);
    return seconds ? label + ":" + platform::FormatZeroFilled(t.second, 2) : label;
}

std::string TimeLabel(UtcTime time, milliseconds step)
{
    const platform::SystemTime t = platform::ToSystemTime(time);
    if (step >= days{1} || time == floor<days>(time))
        return platform::FormatZeroFilled(t.month, 2) + "-" + platform::FormatZeroFilled(t.day, 2);
    return ClockLabel(t, step < minutes{1});
}

constexpr milliseconds TimeSteps[] = {
    seconds{1}, seconds{2},  seconds{5},  seconds{10}, seconds{15}, seconds{30}, minutes{1},
    minutes{2}, minutes{5},  minutes{10}, minutes{15}, minutes{30}, hours{1},    hours{2},
    hours{3},   hours{6},    hours{12},   days{1},     days{2},     days{7},     days{14},
    days{30},
};

} // namespace

ValueScale NiceValueScale(double min, double max, int maxTicks)
{
    if (!std::isfinite(min) || !std::isfinite(max) || min > max)
        return ScaleWithStep(0.0, 1.0, 0.2);
    if (max - min <= std::fabs(max) * Fuzz) {
        const double half = min == 0.0 ? 1.0 : std::fabs(min) * 0.01;
        min -= half;
        max += half;
    }
    const int intervals = std::max(1, maxTicks - 1);
    const double rough = (max - min) / intervals;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0, 20.0}) {
        const double step = factor * magnitude;
        if (std::ceil(max / step - Fuzz) - std::floor(min / step + Fuzz) <= intervals)
            return ScaleWithStep(min, max, step);
    }
    return ScaleWithStep(min, max, 50.0 * magnitude);
}

TimeScale NiceTimeScale(UtcTime low, UtcTime high, double widthPx, double charWidthPx)
{
    TimeScale scale;
    const double span = static_cast<double>(std::max(high - low, milliseconds{1}).count());
    for (const milliseconds step : TimeSteps) {
        const double labelChars = step < minutes{1} ? 8.0 : 5.0;
        scale.step = step;
        if (static_cast<double>(step.count()) / span * widthPx >= (labelChars + 2.0) * charWidthPx)
            break;
    }
    // The first whole step at or after low (integer division truncates towards zero).
    const milliseconds since = low.time_since_epoch();
    const auto steps = since / scale.step + (since % scale.step > milliseconds{0} ? 1 : 0);
    for (UtcTime tick{steps * scale.step}; tick <= high; tick += scale.step)
        scale.ticks.push_back({tick, TimeLabel(tick, scale.step)});
    return scale;
}

} // namespace plot
