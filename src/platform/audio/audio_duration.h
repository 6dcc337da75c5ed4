// How long a number of samples lasts at a sample rate.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// To the nanosecond (rounded down), without overflow for any recording: whole seconds and the
// rest are converted apart.
inline std::chrono::nanoseconds AudioDuration(std::uint64_t samples, std::uint32_t rate)
{
    const std::uint64_t seconds = samples / rate;
    const std::uint64_t rest = samples % rate;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1000000000u + rest * 1000000000u / rate));
}

} // namespace platform
