// Halves the rate of a mono float stream: a linear-phase half-band FIR (Kaiser-windowed sinc)
// that keeps 0 to `passbandHz` flat and takes out what would fold back below it, evaluated only
// at the samples kept. Output j is centred on input 2j, so the stream is not delayed: the
// first output is the first input's moment, and N inputs give ceil(N/2) outputs (the input is
// taken as silence before its start and after its end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class HalvingFilter {
public:
    HalvingFilter(std::uint32_t inputRate, double passbandHz);

    // The outputs that these `count` inputs complete; with `ended`, the input is over and the
    // outputs still held come out as well. Valid until the next call.
    std::span<const float> halve(const float* in, std::size_t count, bool ended);

private:
    // Every other tap of a half-band filter is zero: output j reads input 2j (weighted one
    // half) and the odd inputs around it, 2j ± 1, 2j ± 3 … Kept apart, the even and the odd
    // inputs each lie in a row, and each tap's share of many outputs is one pass along them.
    std::vector<float> taps_;   // the weights of inputs 2j ± 1, 2j ± 3 …
    std::vector<float> evens_;  // inputs 2j from j = next output - taps_.size() on…
    std::vector<float> odds_;   // …inputs 2j + 1, from the same j on
    std::size_t evensHeld_ = 0; // how many of each are held (the rest is room)
    std::size_t oddsHeld_ = 0;
    std::vector<float> out_;
    std::uint64_t inputs_ = 0;
    std::uint64_t outputs_ = 0;
};

} // namespace platform
