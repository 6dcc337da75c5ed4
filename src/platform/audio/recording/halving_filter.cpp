#include "platform/audio/recording/halving_filter.h"

#include "platform/audio/recording/kaiser_window.h"
#include "platform/core/vector_clones.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

constexpr std::size_t Lanes = 8;

// Lanes floats as a vector of the compiler's own (GCC's and clang's).
using Outputs = float __attribute__((vector_size(Lanes * sizeof(float))));

// Outputs j to j + Lanes - 1 (a Value of Lanes floats), or output j alone (a float), to `sum`.
template <typename Value>
inline __attribute__((always_inline)) void Output(const float* taps, std::size_t side, const float* centre,
                                                  const float* odds, std::size_t j, Value& sum)
{
    Value before, after;
    std::memcpy(&sum, centre + j, sizeof sum);
    sum *= 0.5f;
    for (std::size_t i = 0; i < side; ++i) {
        std::memcpy(&before, odds + side - 1 - i + j, sizeof before);
        std::memcpy(&after, odds + side + i + j, sizeof after);
        sum += taps[i] * (before + after);
    }
}

// Output j is half of input 2j, `centre[j]`, and the taps' shares of the odd inputs around it,
// 2j - (2i + 1) at odds[side - 1 - i + j] and 2j + (2i + 1) at odds[side + i + j], added in
// the order of the taps: Lanes outputs side by side, each output written once, with a loop of
// Side taps (or of `side` when Side is 0).
template <std::size_t Side>
inline __attribute__((always_inline)) void FilterOutputsWith(const float* taps, std::size_t side, const float* centre,
                                                             const float* odds, std::size_t made, float* out)
{
    const std::size_t count = Side == 0 ? side : Side;
    std::size_t j = 0;
    for (; j + Lanes <= made; j += Lanes) {
        Outputs sums;
        Output(taps, count, centre, odds, j, sums);
        std::memcpy(out + j, &sums, sizeof sums);
    }
    for (; j < made; ++j)
        Output(taps, count, centre, odds, j, out[j]);
}

// The sides the converter's halvings have, from 22050 to 192000 Hz, get loops of their own
// length (4 to 6 ahead of the polyphase resampler, 7 to 24 keeping 4800 Hz).
KORVALE_VECTOR_CLONES void FilterOutputs(const float* taps, std::size_t side, const float* centre, const float* odds,
                                         std::size_t made, float* out)
{
    switch (side) {
    case 4:
        return FilterOutputsWith<4>(taps, side, centre, odds, made, out);
    case 5:
        return FilterOutputsWith<5>(taps, side, centre, odds, made, out);
    case 6:
        return FilterOutputsWith<6>(taps, side, centre, odds, made, out);
    case 7:
        return FilterOutputsWith<7>(taps, side, centre, odds, made, out);
    case 13:
        return FilterOutputsWith<13>(taps, side, centre, odds, made, out);
    case 20:
        return FilterOutputsWith<20>(taps, side, centre, odds, made, out);
    case 24:
        return FilterOutputsWith<24>(taps, side, centre, odds, made, out);
    default:
        return FilterOutputsWith<0>(taps, side, centre, odds, made, out);
    }
}

// The even inputs of `in` to `evens` and the odd ones to `odds`; `first` is 1 when `in`
// starts with an odd input.
KORVALE_VECTOR_CLONES void SplitInputs(const float* in, std::size_t first, std::size_t evenCount, std::size_t oddCount,
                                       float* evens, float* odds)
{
    for (std::size_t i = 0; i < evenCount; ++i)
        evens[i] = in[2 * i + first];
    for (std::size_t i = 0; i < oddCount; ++i)
        odds[i] = in[2 * i + 1 - first];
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
    SplitInputs(in, first, evenCount, oddCount, evens, odds);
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
