#include "platform/audio/recording/halving_filter.h"

#include "platform/audio/recording/kaiser_window.h"
#include "platform/core/vector_clones.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// The taps on each side of the centre: the odd number that reaches far enough.
std::size_t Reach(double transition)
{
    const auto half = static_cast<std::size_t>(std::ceil((KaiserLength(transition) - 1.0) / 2.0));
    return half | 1u;
}

// Room for `more` values after the first `used` of `row`, which grows only when it must: the
// room is written before it is read, so it is not cleared each time.
float* Extend(std::vector<float>& row, std::size_t used, std::size_t more)
{
    if (row.size() < used + more)
        row.resize(used + more);
    return row.data() + used;
}

// Output j is half of input 2j, `centre[j]`, and the taps' shares of the odd inputs around it,
// 2j - (2i + 1) at odds[side - 1 - i + j] and 2j + (2i + 1) at odds[side + i + j], added in
// the order of the taps. Four taps at a time along all the outputs: it vectorises, and each
// output is read and written once for the four.
KORVALE_VECTOR_CLONES void FilterOutputs(const float* taps, std::size_t side, const float* centre, const float* odds,
                                         std::size_t made, float* out)
{
    const auto share = [&](std::size_t i, std::size_t j) {
        return taps[i] * (odds[side - 1 - i + j] + odds[side + i + j]);
    };
    for (std::size_t j = 0; j < made; ++j)
        out[j] = 0.5f * centre[j];
    std::size_t i = 0;
    for (; i + 4 <= side; i += 4)
        for (std::size_t j = 0; j < made; ++j)
            out[j] = (((out[j] + share(i, j)) + share(i + 1, j)) + share(i + 2, j)) + share(i + 3, j);
    for (; i < side; ++i)
        for (std::size_t j = 0; j < made; ++j)
            out[j] += share(i, j);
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
        const double window = KaiserWindow(offset, edge);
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
    FilterOutputs(taps_.data(), side, evens_.data() + side, odds_.data(), made, out);
    std::copy(evens_.begin() + static_cast<std::ptrdiff_t>(made),
              evens_.begin() + static_cast<std::ptrdiff_t>(evensHeld_), evens_.begin());
    std::copy(odds_.begin() + static_cast<std::ptrdiff_t>(made), odds_.begin() + static_cast<std::ptrdiff_t>(oddsHeld_),
              odds_.begin());
    evensHeld_ -= made;
    oddsHeld_ -= made;
    outputs_ += made;
    return {out, made};
}

} // namespace platform
