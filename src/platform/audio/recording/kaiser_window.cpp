#include "platform/audio/recording/kaiser_window.h"

#include <cmath>

namespace platform {

namespace {

constexpr double Beta = 0.1102 * (StopbandDb - 8.7);

// The modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; term > 1e-12 * sum; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

} // namespace

double KaiserLength(double transition) { return (StopbandDb - 7.95) / (14.36 * transition) + 1.0; }

double KaiserWindow(double offset, double edge)
{
    const double ratio = offset / edge;
    if (ratio <= -1.0 || ratio >= 1.0)
        return 0.0;
    return BesselI0(Beta * std::sqrt(1.0 - ratio * ratio)) / BesselI0(Beta);
}

} // namespace platform
