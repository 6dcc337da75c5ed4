// Halves the rate of a mono float stream: a linear-phase half-band FIR (Kaiser-windowed sinc)
// that keeps 0 to `passbandHz` flat and takes out what would fold back below it, evaluated only
// at the samples kept. Output j is centred on input 2j, so the stream is not delayed: the
// first output is the first input's moment, and N inputs give ceil(N/2) outputs (the input is
// taken as silence before its start and after its end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class HalvingFilter {
public:
    HalvingFilter(std::uint32_t inputRate, double passbandHz);

    // The outputs that these `count` inputs complete; with `ended`, the input is over and the
    // outputs still held come out as well. Valid until the next call.
    const std::vector<float>& halve(const float* in, std::size_t count, bool ended);

private:
    std::size_t reach_ = 0;      // taps on each side of the centre reach this far: an odd number
    std::vector<float> taps_;    // the weights of inputs 1, 3, 5 … reach_ away from the centre
    std::vector<float> pending_; // inputs from reach_ before the next output's centre on
    std::vector<float> out_;
    std::uint64_t inputs_ = 0;
    std::uint64_t outputs_ = 0;
};

} // namespace platform
