#include "platform/audio/recording/halving_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// What folds back is 80 dB down: far below the noise of any recording, and where it lands
// the analyser's window leaks more than that from the tones themselves.
constexpr double StopbandDb = 80.0;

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

// Room for `more` values after the first `used` of `row`, which grows only when it must: the
// room is written before it is read, so it is not cleared each time.
float* Extend(std::vector<float>& row, std::size_t used, std::size_t more)
{
    if (row.size() < used + more)
        row.resize(used + more);
    return row.data() + used;
}

} // namespace

HalvingFilter::HalvingFilter(std::uint32_t inputRate, double passbandHz)
{
    // A half-band filter is symmetric about a quarter of the input rate: it stops from
    // rate/2 - passband on, which folds back onto passband to rate/4.
    const double rate = inputRate;
    const std::size_t reach = Reach((rate / 2.0 - 2.0 * passbandHz) / rate);
    const double edge = static_cast<double>(reach + 1);
    double sum = 0.0;
    for (std::size_t k = 1; k <= reach; k += 2) {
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
    evens_.assign(taps_.size(), 0.0f); // the silence before the start
    odds_.assign(taps_.size(), 0.0f);
    evensHeld_ = oddsHeld_ = taps_.size();
}

std::span<const float> HalvingFilter::halve(const float* in, std::size_t count, bool ended)
{
    const std::size_t side = taps_.size();
    const std::size_t first = inputs_ % 2; // of `in`, the first that is an odd input
    const std::size_t evenCount = (count + 1 - first) / 2, oddCount = (count + first) / 2;
    const std::size_t padding = ended ? side : 0; // the silence after the end
    float* evens = Extend(evens_, evensHeld_, evenCount + padding);
    float* odds = Extend(odds_, oddsHeld_, oddCount + padding);
    for (std::size_t i = 0; i < evenCount; ++i)
        evens[i] = in[2 * i + first];
    for (std::size_t i = 0; i < oddCount; ++i)
        odds[i] = in[2 * i + 1 - first];
    std::fill_n(evens + evenCount, padding, 0.0f);
    std::fill_n(odds + oddCount, padding, 0.0f);
    evensHeld_ += evenCount + padding;
    oddsHeld_ += oddCount + padding;
    inputs_ += count;
    // Output j reads odd inputs j - side to j + side - 1 (counted as pairs 2j + 1).
    std::size_t made = oddsHeld_ >= 2 * side ? oddsHeld_ - 2 * side + 1 : 0;
    if (ended)
        made = static_cast<std::size_t>(std::min<std::uint64_t>(made, (inputs_ + 1) / 2 - outputs_));
    float* out = Extend(out_, 0, made);
    const float* centre = evens_.data() + side;
    for (std::size_t j = 0; j < made; ++j)
        out[j] = 0.5f * centre[j];
    for (std::size_t i = 0; i < side; ++i) { // one tap at a time along all the outputs: it vectorises
        const float tap = taps_[i];
        const float* before = odds_.data() + side - 1 - i; // inputs 2j - (2i + 1)
        const float* after = odds_.data() + side + i;      // inputs 2j + (2i + 1)
        for (std::size_t j = 0; j < made; ++j)
            out[j] += tap * (before[j] + after[j]);
    }
    std::copy(evens_.begin() + static_cast<std::ptrdiff_t>(made), evens_.begin() + static_cast<std::ptrdiff_t>(evensHeld_), evens_.begin());
    std::copy(odds_.begin() + static_cast<std::ptrdiff_t>(made), odds_.begin() + static_cast<std::ptrdiff_t>(oddsHeld_), odds_.begin());
    evensHeld_ -= made;
    oddsHeld_ -= made;
    outputs_ += made;
    return {out, made};
}

} // namespace platform
