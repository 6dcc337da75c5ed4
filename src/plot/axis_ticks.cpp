#include "plot/axis_ticks.h"

#include "platform/core/clock.h"
#include "platform/core/crt.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace plot {

namespace {

using namespace std::chrono;

constexpr double Fuzz = 1e-9;     // of a step: rounding left by the division
constexpr double Largest = 1e307; // values are brought within this, so that every span stays finite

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

// A step of the time axis: a fixed length, or a number of calendar months.
struct TimeStep {
    milliseconds length{0};
    int months = 0;
};

constexpr TimeStep Fixed(milliseconds length) { return {length, 0}; }
constexpr TimeStep Months(int count) { return {duration_cast<milliseconds>(std::chrono::months{count}), count}; }

constexpr TimeStep TimeSteps[] = {
    Fixed(seconds{1}), Fixed(seconds{2}), Fixed(seconds{5}), Fixed(seconds{10}), Fixed(seconds{15}), Fixed(seconds{30}),
    Fixed(minutes{1}), Fixed(minutes{2}), Fixed(minutes{5}), Fixed(minutes{10}), Fixed(minutes{15}), Fixed(minutes{30}),
    Fixed(hours{1}),   Fixed(hours{2}),   Fixed(hours{3}),   Fixed(hours{6}),    Fixed(hours{12}),   Fixed(days{1}),
    Fixed(days{2}),    Fixed(days{7}),    Fixed(days{14}),   Months(1),          Months(3),          Months(6),
    Months(12),        Months(24),        Months(60),        Months(120),        Months(1200),
};

double LabelChars(const TimeStep& step)
{
    if (step.months > 0)
        return step.months < 12 ? 7.0 : 4.0;     // 2026-12 or 2026
    return step.length < minutes{1} ? 8.0 : 5.0; // 01:24:20, or 01:25 and 12-23
}

std::string TimeLabel(UtcTime time, const TimeStep& step)
{
    if (step.months > 0)
        return IsoText(time).substr(0, step.months < 12 ? 7 : 4);
    const platform::SystemTime t = platform::ToSystemTime(time);
    if (step.length >= days{1} || time == floor<days>(time))
        return platform::FormatZeroFilled(t.month, 2) + "-" + platform::FormatZeroFilled(t.day, 2);
    return ClockLabel(t, step.length < minutes{1});
}

// Whole multiples of a fixed step since 1970, from the first at or after low.
std::vector<UtcTime> FixedTicks(UtcTime low, UtcTime high, milliseconds step)
{
    const milliseconds since = low.time_since_epoch();
    const auto steps = since / step + (since % step > milliseconds{0} ? 1 : 0); // division truncates
    std::vector<UtcTime> ticks;
    for (UtcTime tick{steps * step}; tick <= high; tick += step)
        ticks.push_back(tick);
    return ticks;
}

// The first days of months whose number since year 0 is a multiple of `count`.
std::vector<UtcTime> MonthTicks(UtcTime low, UtcTime high, int count)
{
    const year_month_day first{floor<days>(low)};
    year_month month = first.year() / first.month();
    if (UtcTime{sys_days{month / 1}} < low)
        month += std::chrono::months{1};
    const int number = static_cast<int>(month.year()) * 12 + static_cast<int>(static_cast<unsigned>(month.month())) - 1;
    month += std::chrono::months{(count - number % count) % count};
    std::vector<UtcTime> ticks;
    for (; UtcTime{sys_days{month / 1}} <= high; month += std::chrono::months{count})
        ticks.push_back(sys_days{month / 1});
    return ticks;
}

} // namespace

ValueScale NiceValueScale(double min, double max, int maxTicks)
{
    if (!std::isfinite(min) || !std::isfinite(max) || min > max)
        return ScaleWithStep(0.0, 1.0, 0.2);
    min = std::clamp(min, -Largest, Largest);
    max = std::clamp(max, -Largest, Largest);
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
    const double span = static_cast<double>(std::max(high - low, milliseconds{1}).count());
    TimeStep chosen = TimeSteps[std::size(TimeSteps) - 1];
    for (const TimeStep& step : TimeSteps)
        if (static_cast<double>(step.length.count()) / span * widthPx >= (LabelChars(step) + 2.0) * charWidthPx) {
            chosen = step;
            break;
        }
    TimeScale scale;
    scale.step = chosen.length;
    for (const UtcTime tick :
         chosen.months > 0 ? MonthTicks(low, high, chosen.months) : FixedTicks(low, high, chosen.length))
        scale.ticks.push_back({tick, TimeLabel(tick, chosen)});
    return scale;
}

} // namespace plot
