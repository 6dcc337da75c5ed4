// Converts a mono float stream between two rates whose ratio is a fraction of small terms, as
// 8000, 12000 and 16000 Hz are to 11025 Hz: a polyphase FIR, one Kaiser-windowed sinc taken at
// as many phases as the ratio's numerator. It keeps 0 to `keptHz` flat (less where the lower
// rate cannot carry that much) and takes out whatever would land below it: images of the input
// when the rate goes up, what folds back when it goes down. Output n is centred on the input
// moment n * from / to, so the stream is not delayed, and N inputs give ceil(N * to / from)
// outputs (the input is taken as silence before its start and after its end).
#pragma once

#include "platform/audio/recording/resampler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class PolyphaseResampler final : public Resampler {
public:
    // Whether the ratio's terms are small enough for a table of phases.
    static bool converts(std::uint32_t fromRate, std::uint32_t toRate);
    // nullptr when they are not.
    static std::unique_ptr<PolyphaseResampler> create(std::uint32_t fromRate, std::uint32_t toRate, double keptHz);

    bool process(const float* in, std::size_t count, std::size_t& used, float* out, std::size_t room, std::size_t& made,
                 std::string& error) override;

private:
    PolyphaseResampler(std::uint32_t up, std::uint32_t down);
    void design(double cutoff, double transition);
    std::size_t produce(float* out, std::size_t room);
    template <std::size_t Blocks> std::size_t produceWith(float* out, std::size_t room);
    void append(const float* in, std::size_t count);
    std::int64_t firstInputOf(std::uint64_t output) const;

    std::uint32_t up_; // the output rate is the input's times up_ / down_, in lowest terms
    std::uint32_t down_;
    std::size_t reach_ = 0;     // taps up to and including the output's moment
    std::size_t taps_ = 0;      // per phase: a multiple of 8, the last ones zero
    std::vector<float> phases_; // phase p's taps at p * taps_
    // Output n of a cycle of up_ outputs (a cycle reads down_ inputs) reads from input
    // n * down_ / up_ of the cycle on, with the taps of phase n * down_ % up_; Lanes more
    // entries carry on into the next cycle, so a group of outputs needs no look at its end.
    struct Step {
        std::size_t input;
        std::size_t taps; // where the phase's taps start in phases_
    };
    std::vector<Step> steps_;
    std::vector<float> held_; // inputs from heldStart_ on
    std::int64_t heldStart_ = 0;
    std::uint64_t inputs_ = 0;
    std::uint64_t outputs_ = 0;
    bool ended_ = false;
};

} // namespace platform
