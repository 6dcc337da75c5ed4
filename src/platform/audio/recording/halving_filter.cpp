#include "platform/audio/recording/halving_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// Far enough down that what folds back stays below the 16-bit samples' own rounding.
constexpr double StopbandDb = 90.0;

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

// Kaiser's estimates: the taps on each side of the centre (the odd number that reaches far
// enough) and the window's shape for this attenuation over this transition.
std::size_t Reach(double transition)
{
    const double length = (StopbandDb - 7.95) / (14.36 * transition) + 1.0;
    const auto half = static_cast<std::size_t>(std::ceil((length - 1.0) / 2.0));
    return half | 1u;
}

constexpr double Beta = 0.1102 * (StopbandDb - 8.7);

} // namespace

HalvingFilter::HalvingFilter(std::uint32_t inputRate, double passbandHz)
{
    // A half-band filter is symmetric about a quarter of the input rate: it stops from
    // rate/2 - passband on, which folds back onto passband to rate/4.
    const double rate = inputRate;
    reach_ = Reach((rate / 2.0 - 2.0 * passbandHz) / rate);
    const double edge = static_cast<double>(reach_ + 1);
    double sum = 0.0;
    for (std::size_t k = 1; k <= reach_; k += 2) {
        const double offset = static_cast<double>(k);
        const double sinc = std::sin(std::numbers::pi * offset / 2.0) / (std::numbers::pi * offset);
        const double ratio = offset / edge;
        const double window = BesselI0(Beta * std::sqrt(1.0 - ratio * ratio)) / BesselI0(Beta);
        taps_.push_back(static_cast<float>(sinc * window));
        sum += sinc * window;
    }
    // The odd taps of both sides add up to one half, as the centre does: unit gain at 0 Hz and
    // none at half the input rate.
    for (float& tap : taps_)
        tap = static_cast<float>(tap * 0.25 / sum);
    pending_.assign(reach_, 0.0f);
}

const std::vector<float>& HalvingFilter::halve(const float* in, std::size_t count, bool ended)
{
    pending_.insert(pending_.end(), in, in + count);
    inputs_ += count;
    if (ended)
        pending_.resize(pending_.size() + reach_, 0.0f);
    const std::size_t span = 2 * reach_ + 1; // the inputs one output reads
    std::size_t made = pending_.size() >= span ? (pending_.size() - span) / 2 + 1 : 0;
    if (ended)
        made = static_cast<std::size_t>(std::min<std::uint64_t>(made, (inputs_ + 1) / 2 - outputs_));
    out_.resize(made);
    const float* centre = pending_.data() + reach_;
    for (std::size_t j = 0; j < made; ++j)
        out_[j] = 0.5f * centre[2 * j];
    for (std::size_t i = 0; i < taps_.size(); ++i) {
        const float tap = taps_[i];
        const float* before = centre - (2 * i + 1);
        const float* after = centre + (2 * i + 1);
        for (std::size_t j = 0; j < made; ++j)
            out_[j] += tap * (before[2 * j] + after[2 * j]);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(2 * made));
    outputs_ += made;
    return out_;
}

} // namespace platform
