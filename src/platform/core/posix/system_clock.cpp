// The machine's clocks on Linux: the monotonic clock in milliseconds, and the system's UTC time.
#include "platform/core/clock.h"

#include <ctime>

namespace platform {

std::uint32_t SystemClock::tickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms); // wraps at 2^32: every tick difference is taken modulo 2^32
}

SystemTime SystemClock::utcNow() { return ToSystemTime(std::chrono::system_clock::now()); }

} // namespace platform
