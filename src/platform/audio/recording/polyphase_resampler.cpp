#include "platform/audio/recording/polyphase_resampler.h"

#include "platform/audio/recording/kaiser_window.h"
#include "platform/core/vector_clones.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

namespace platform {

namespace {

// Up to this many phases the table stays small (441 phases of 32 taps at 8000 Hz: 56 KB).
constexpr std::uint32_t MostPhases = 512;

// Of the lower rate, the share kept flat at most (3200 Hz of 8000, 4410 Hz of 11025): the
// rest of its band is the transition, which then takes 32 taps at 8000 and at 12000 Hz.
constexpr double MostKeptShare = 0.4;

constexpr std::size_t Lanes = 8;

// Lanes floats, and half as many, as vectors of the compiler's own (GCC's and clang's).
using LaneSums = float __attribute__((vector_size(Lanes * sizeof(float))));
using HalfLanes = float __attribute__((vector_size(Lanes / 2 * sizeof(float))));

// Eight sums side by side, added together at the end: the compiler keeps them in vector
// registers without reordering any one sum.
inline float Dot(const float* inputs, const float* taps, std::size_t count)
{
    float lane[Lanes] = {};
    for (std::size_t k = 0; k < count; k += Lanes)
        for (std::size_t l = 0; l < Lanes; ++l)
            lane[l] += inputs[k + l] * taps[k + l];
    return ((lane[0] + lane[4]) + (lane[1] + lane[5])) + ((lane[2] + lane[6]) + (lane[3] + lane[7]));
}

double Sinc(double x) { return x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

} // namespace

bool PolyphaseResampler::converts(std::uint32_t fromRate, std::uint32_t toRate)
{
    return fromRate > 0 && toRate > 0 && toRate / std::gcd(fromRate, toRate) <= MostPhases;
}

std::unique_ptr<PolyphaseResampler> PolyphaseResampler::create(std::uint32_t fromRate, std::uint32_t toRate,
                                                               double keptHz)
{
    if (!converts(fromRate, toRate))
        return nullptr;
    const std::uint32_t common = std::gcd(fromRate, toRate);
    std::unique_ptr<PolyphaseResampler> resampler(new PolyphaseResampler(toRate / common, fromRate / common));
    const double lower = std::min(fromRate, toRate);
    const double kept = std::min(keptHz, MostKeptShare * lower);
    // What lies above lower - kept lands, once resampled, on the kept band or folds onto it.
    resampler->design(lower / 2.0 / fromRate, (lower - 2.0 * kept) / fromRate);
    return resampler;
}

PolyphaseResampler::PolyphaseResampler(std::uint32_t up, std::uint32_t down) : up_(up), down_(down) {}

// `cutoff` and `transition` over the input rate.
void PolyphaseResampler::design(double cutoff, double transition)
{
    const double edge = std::ceil(KaiserLength(transition) / 2.0); // in inputs, each side
    reach_ = static_cast<std::size_t>(edge);
    taps_ = (2 * reach_ + Lanes - 1) / Lanes * Lanes;
    phases_.assign(static_cast<std::size_t>(up_) * taps_, 0.0f);
    for (std::uint32_t p = 0; p < up_; ++p) {
        float* taps = phases_.data() + static_cast<std::size_t>(p) * taps_;
        std::vector<double> weights(2 * reach_);
        for (std::size_t k = 0; k < weights.size(); ++k) {
            const double offset =
                static_cast<double>(k) - static_cast<double>(reach_ - 1) - static_cast<double>(p) / up_;
            weights[k] = Sinc(2.0 * cutoff * offset) * KaiserWindow(offset, edge);
        }
        const double sum = std::accumulate(weights.begin(), weights.end(), 0.0); // unit gain at 0 Hz
        for (std::size_t k = 0; k < weights.size(); ++k)
            taps[k] = static_cast<float>(weights[k] / sum);
    }
    steps_.resize(up_ + Lanes);
    for (std::uint32_t n = 0; n < steps_.size(); ++n) {
        const std::uint64_t moment = std::uint64_t{n} * down_;
        steps_[n] = {static_cast<std::size_t>(moment / up_), static_cast<std::size_t>(moment % up_) * taps_};
    }
    held_.assign(reach_ - 1, 0.0f); // the silence before the start
    heldStart_ = -static_cast<std::int64_t>(reach_ - 1);
}

// Output n's moment lies n * down_ / up_ inputs in; it reads taps_ inputs from reach_ - 1
// before the input at or just before that moment, with the taps of phase n * down_ % up_.
std::int64_t PolyphaseResampler::firstInputOf(std::uint64_t output) const
{
    return static_cast<std::int64_t>(output * down_ / up_) - static_cast<std::int64_t>(reach_ - 1);
}

void PolyphaseResampler::append(const float* in, std::size_t count)
{
    // What no output reads any more goes once it is a good part of what is held; the next
    // output's cycle is read from its start.
    const auto unread = static_cast<std::size_t>(firstInputOf(outputs_ / up_ * up_) - heldStart_);
    if (unread > 4096 && unread > held_.size() / 2) {
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(unread));
        heldStart_ += static_cast<std::int64_t>(unread);
    }
    held_.insert(held_.end(), in, in + count);
}

namespace {

// One output's lane sums over `blocks` blocks of Lanes taps (Blocks of them, or `blocks` when
// Blocks is 0), in Dot's order, with lane l and lane l + 4 already added.
template <std::size_t Blocks>
inline __attribute__((always_inline)) HalfLanes HalfSums(const float* inputs, const float* taps, std::size_t blocks)
{
    const std::size_t count = Blocks == 0 ? blocks : Blocks;
    LaneSums lanes = {};
    for (std::size_t b = 0; b < count; ++b) {
        LaneSums values, weights;
        std::memcpy(&values, inputs + b * Lanes, sizeof values);
        std::memcpy(&weights, taps + b * Lanes, sizeof weights);
        lanes += values * weights;
    }
    return __builtin_shufflevector(lanes, lanes, 0, 1, 2, 3) + __builtin_shufflevector(lanes, lanes, 4, 5, 6, 7);
}

// (0 + 4) + (1 + 5) and (2 + 6) + (3 + 7) of two outputs' half sums, side by side.
inline HalfLanes Pairwise(HalfLanes a, HalfLanes b)
{
    return __builtin_shufflevector(a, b, 0, 2, 4, 6) + __builtin_shufflevector(a, b, 1, 3, 5, 7);
}

} // namespace

// Lanes outputs at a time: each output's lane sums as Dot forms them, and then the sums of all
// of them added up side by side, in Dot's order: the very floats Dot gives, without adding up
// the lanes of one output one float after another. Where each output reads and with which taps
// comes from the table of a cycle, so the outputs of a group do not wait for one another.
template <std::size_t Blocks>
inline __attribute__((always_inline)) std::size_t PolyphaseResampler::produceWith(float* out, std::size_t room)
{
    // The last output the held inputs allow reads from taps_ before their end.
    const std::int64_t lastFirst =
        heldStart_ + static_cast<std::int64_t>(held_.size()) - static_cast<std::int64_t>(taps_);
    const std::int64_t lastBase = lastFirst + static_cast<std::int64_t>(reach_ - 1);
    if (lastBase < 0)
        return 0;
    std::uint64_t possible = (static_cast<std::uint64_t>(lastBase + 1) * up_ - 1) / down_ + 1;
    if (ended_)
        possible = std::min(possible, (inputs_ * up_ + down_ - 1) / down_);
    const std::size_t count =
        possible > outputs_ ? static_cast<std::size_t>(std::min<std::uint64_t>(possible - outputs_, room)) : 0;
    const std::size_t blocks = taps_ / Lanes;
    const float* phases = phases_.data();
    const Step* steps = steps_.data();
    // The cycle's first input, as an index into held_, and the output's place in the cycle.
    const float* cycle = held_.data() + (firstInputOf(outputs_ / up_ * up_) - heldStart_);
    auto at = static_cast<std::size_t>(outputs_ % up_);
    const auto nextCycle = [&] {
        while (at >= up_) { // once at most, unless a cycle is shorter than a group
            at -= up_;
            cycle += down_;
        }
    };
    std::size_t k = 0;
    for (; k + Lanes <= count; k += Lanes) {
        HalfLanes halves[Lanes];
        for (std::size_t l = 0; l < Lanes; ++l)
            halves[l] = HalfSums<Blocks>(cycle + steps[at + l].input, phases + steps[at + l].taps, blocks);
        for (std::size_t q = 0; q < Lanes; q += 4) {
            const HalfLanes sums = Pairwise(Pairwise(halves[q], halves[q + 1]), Pairwise(halves[q + 2], halves[q + 3]));
            std::memcpy(out + k + q, &sums, sizeof sums);
        }
        at += Lanes;
        nextCycle();
    }
    for (; k < count; ++k) {
        out[k] = Dot(cycle + steps[at].input, phases + steps[at].taps, taps_);
        ++at;
        nextCycle();
    }
    outputs_ += count;
    return count;
}

KORVALE_VECTOR_CLONES std::size_t PolyphaseResampler::produce(float* out, std::size_t room)
{
    switch (taps_ / Lanes) {
    case 2:
        return produceWith<2>(out, room);
    case 3:
        return produceWith<3>(out, room);
    case 4:
        return produceWith<4>(out, room);
    case 5:
        return produceWith<5>(out, room);
    default:
        return produceWith<0>(out, room);
    }
}

bool PolyphaseResampler::process(const float* in, std::size_t count, std::size_t& used, float* out, std::size_t room,
                                 std::size_t& made, std::string&)
{
    used = 0;
    made = produce(out, room);
    if (made == room)
        return true;
    if (in == nullptr) {
        if (!ended_) {
            ended_ = true;
            const std::vector<float> silence(taps_, 0.0f); // after the end
            append(silence.data(), silence.size());
        }
    } else {
        append(in, count);
        inputs_ += count;
        used = count;
    }
    made += produce(out + made, room - made);
    return true;
}

} // namespace platform
