#include "platform/core/service_notifier.h"

namespace platform {

ServiceNotifier::ServiceNotifier() : aliveEvery_(ServiceWatchdogInterval() / 2) {}

void ServiceNotifier::ready()
{
    NotifyServiceManager("READY=1");
    alive();
}

void ServiceNotifier::status(const std::string& line) { NotifyServiceManager("STATUS=" + line); }

void ServiceNotifier::alive()
{
    if (aliveEvery_ <= std::chrono::steady_clock::duration::zero())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (lastAlive_ && now - *lastAlive_ < aliveEvery_)
        return;
    NotifyServiceManager("WATCHDOG=1");
    lastAlive_ = now;
}

} // namespace platform
