// What a program running as a service tells the service manager that started it, as systemd
// asks of a Type=notify service: that it is ready (its input open, its log writable), a line of
// status for `systemctl status`, and a sign of life for the manager's watchdog. Where no manager
// listens (no NOTIFY_SOCKET in the environment, and on Windows) every call does nothing.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace platform {

class ServiceNotifier {
public:
    // Reads the watchdog's interval (WATCHDOG_USEC) once.
    ServiceNotifier();

    // The service is up; the first sign of life too, when a watchdog is on.
    void ready();
    // One line of status ("Last frame at 2026-12-22T09:26:53.589Z").
    void status(const std::string& line);
    // The caller's loop still runs: WATCHDOG=1 when a watchdog is on, at most once per half of
    // its interval, so the loop may call it on every turn.
    void alive();

private:
    std::chrono::steady_clock::duration aliveEvery_;
    std::optional<std::chrono::steady_clock::time_point> lastAlive_;
};

// The system's part, in posix/ or win32/: one message of the notification protocol
// ("READY=1"), and the watchdog's interval, zero when no watchdog asks for signs of life.
void NotifyServiceManager(const std::string& message);
std::chrono::microseconds ServiceWatchdogInterval();

} // namespace platform
