// Windows has no systemd to tell: nothing is sent, and no watchdog asks for signs of life.
#include "platform/core/service_notifier.h"

namespace platform {

void NotifyServiceManager(const std::string&) {}

std::chrono::microseconds ServiceWatchdogInterval() { return std::chrono::microseconds::zero(); }

} // namespace platform
