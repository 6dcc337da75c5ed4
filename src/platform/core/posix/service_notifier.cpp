// libsystemd's notification: sd_notify sends nothing, and succeeds, where NOTIFY_SOCKET is unset.
#include "platform/core/service_notifier.h"

#include <systemd/sd-daemon.h>

#include <cstdint>

namespace platform {

void NotifyServiceManager(const std::string& message)
{
    // A manager that cannot be told has nothing to tell us back: the run goes on either way.
    static_cast<void>(sd_notify(0, message.c_str()));
}

std::chrono::microseconds ServiceWatchdogInterval()
{
    // Longer than any watchdog, and short enough for the steady clock's nanoseconds.
    constexpr std::uint64_t LongestMicroseconds = std::uint64_t{366} * 24 * 3600 * 1000000;
    std::uint64_t microseconds = 0;
    if (sd_watchdog_enabled(0, &microseconds) <= 0)
        return std::chrono::microseconds::zero();
    return std::chrono::microseconds(static_cast<std::chrono::microseconds::rep>(
        microseconds < LongestMicroseconds ? microseconds : LongestMicroseconds));
}

} // namespace platform
