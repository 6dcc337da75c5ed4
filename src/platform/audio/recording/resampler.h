// Converting a mono stream of float samples from one rate to another, for the block converter.
// Which resampler a build has is chosen when it is configured: soxr on Linux, none on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Resampler {
public:
    virtual ~Resampler() = default;
    // Takes up to `count` samples from `in` (nullptr once the input has ended: what the
    // resampler still holds comes out) and writes up to `room` samples to `out`; `used` and
    // `made` say how many. False with `error` set when the conversion failed.
    virtual bool process(const float* in, std::size_t count, std::size_t& used, float* out, std::size_t room,
                         std::size_t& made, std::string& error) = 0;
};

// nullptr with `error` set when this build cannot convert between the two rates.
std::unique_ptr<Resampler> CreateResampler(std::uint32_t fromRate, std::uint32_t toRate, std::string& error);

} // namespace platform
