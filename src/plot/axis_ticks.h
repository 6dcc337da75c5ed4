// Round numbers for chart axes: value scales in steps of 1, 2 or 5 times a power of ten, and
// UTC time scales in whole seconds, minutes, hours or days.
#pragma once

#include "plot/utc_time.h"

#include <chrono>
#include <string>
#include <vector>

namespace plot {

struct ValueTick {
    double value = 0.0;
    std::string label; // with as many decimals as the step needs: "22.5", "-104", "0.002"
};

struct ValueScale {
    double low = 0.0;  // the first tick
    double high = 1.0; // the last tick, above low
    double step = 1.0;
    std::vector<ValueTick> ticks;
};

// The finest round step whose whole-step bounds around [min, max] need at most maxTicks ticks
// (at least 2). A range without width is widened around its value, no finite range at all
// gives 0 to 1, and values beyond ±1e307 count as ±1e307.
ValueScale NiceValueScale(double min, double max, int maxTicks);

struct TimeTick {
    UtcTime time;
    std::string label; // "01:24:20" (steps under a minute), "01:25", "12-23" (month and day)
                       // for steps of days and at midnight, "2026-12" or "2026" for steps of
                       // months or years
};

struct TimeScale {
    std::chrono::milliseconds step{0}; // for steps of months, their average length
    // At whole multiples of the step since 1970-01-01 00:00 UTC; for steps of months, on the
    // first of every so many months counted from year 0.
    std::vector<TimeTick> ticks;
};

// The finest step (1 s to 14 days, then 1 month to 100 years) at which ticks across [low, high] drawn over `widthPx`
// pixels stand at least one label (of characters `charWidthPx` wide) plus two characters apart.
TimeScale NiceTimeScale(UtcTime low, UtcTime high, double widthPx, double charWidthPx);

} // namespace plot
