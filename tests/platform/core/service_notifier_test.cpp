// What the service manager is told, received on a real AF_UNIX datagram socket named in
// NOTIFY_SOCKET, as systemd receives it.
#include "platform/core/service_notifier.h"

#include "support/environment_variable.h"
#include "support/notify_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(ServiceNotifier, TellsTheManagerInNotifySocketWhatHappenedAndNothingWithoutIt)
{
    const struct {
        const char* what;
        bool managerListens;
        const char* watchdogMicroseconds; // nullptr: no watchdog
        std::function<void(platform::ServiceNotifier&)> calls;
        std::vector<std::string> told; // before the closing "STATUS=done", sent with the manager listening
    } cases[] = {
        {"status, then ready",
         true,
         nullptr,
         [](platform::ServiceNotifier& notifier) {
             notifier.status("Waiting for the first frame");
             notifier.ready();
             notifier.alive();
             notifier.status("Last frame at 2026-06-01T10:00:12.345Z");
         },
         {"STATUS=Waiting for the first frame", "READY=1", "STATUS=Last frame at 2026-06-01T10:00:12.345Z"}},
        {"a watchdog of an hour: one sign of life however often the loop turns",
         true,
         "3600000000",
         [](platform::ServiceNotifier& notifier) {
             notifier.ready();
             for (int turn = 0; turn < 1000; ++turn)
                 notifier.alive();
         },
         {"READY=1", "WATCHDOG=1"}},
        {"a watchdog, and alive before ready",
         true,
         "3600000000",
         [](platform::ServiceNotifier& notifier) {
             notifier.alive();
             notifier.ready();
         },
         {"WATCHDOG=1", "READY=1"}},
        {"no NOTIFY_SOCKET",
         false,
         "3600000000",
         [](platform::ServiceNotifier& notifier) {
             notifier.status("Waiting for the first frame");
             notifier.ready();
             notifier.alive();
         },
         {}},
    };
    for (const auto& c : cases) {
        NotifySocket manager;
        const EnvironmentVariable watchdog("WATCHDOG_USEC", c.watchdogMicroseconds);
        const EnvironmentVariable watchdogPid("WATCHDOG_PID", nullptr);
        std::optional<EnvironmentVariable> socket;
        socket.emplace("NOTIFY_SOCKET", c.managerListens ? manager.path().c_str() : nullptr);
        platform::ServiceNotifier notifier;
        c.calls(notifier);
        socket.reset();
        const EnvironmentVariable listening("NOTIFY_SOCKET", manager.path().c_str());
        notifier.status("done");
        std::vector<std::string> expected = c.told;
        expected.push_back("STATUS=done");
        EXPECT_EQ(manager.sent(), expected) << c.what;
    }
}

TEST(ServiceNotifier, SignsOfLifeComeAgainOnceHalfTheWatchdogIntervalHasPassed)
{
    NotifySocket manager;
    const EnvironmentVariable socket("NOTIFY_SOCKET", manager.path().c_str());
    const EnvironmentVariable watchdog("WATCHDOG_USEC", "2000");
    const EnvironmentVariable watchdogPid("WATCHDOG_PID", nullptr);
    platform::ServiceNotifier notifier;
    notifier.alive();
    const auto told = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - told < std::chrono::milliseconds(1)) {}
    notifier.alive();
    EXPECT_EQ(manager.sent(), (std::vector<std::string>{"WATCHDOG=1", "WATCHDOG=1"}));
}

} // namespace
