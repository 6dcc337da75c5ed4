// The two clocks the receiver reads: a 32-bit millisecond tick counter that wraps at 2^32
// (arrival ticks, frame timing) and UTC time to the millisecond (log time stamps).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct SystemTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0; // 0 = Sunday
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};

SystemTime ToSystemTime(std::chrono::system_clock::time_point utc);
// The same for any moment of the years 0 to 9999, beyond the reach of the system clock's
// nanoseconds (1678 to 2262).
SystemTime ToSystemTime(std::chrono::sys_time<std::chrono::milliseconds> utc);

// The moment a SystemTime names, to the millisecond.
std::chrono::sys_time<std::chrono::milliseconds> ToUtcMilliseconds(const SystemTime& utc);

// ISO 8601 to the millisecond: 2026-12-22T09:26:53.589Z
std::string FormatIsoUtc(const SystemTime& utc);

// Differences between ticks are taken modulo 2^32, so they stay right across the wrap.
constexpr std::uint32_t TickDifference(std::uint32_t later, std::uint32_t earlier) { return later - earlier; }

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t tickCount() = 0;
    virtual SystemTime utcNow() = 0;
};

// The machine's clocks: milliseconds since boot, and the system's UTC time.
class SystemClock final : public Clock {
public:
    std::uint32_t tickCount() override;
    SystemTime utcNow() override;
};

// A clock that moves only when told to. It starts at a given tick and UTC time; elapsed time
// is kept in nanoseconds from that start, so that blocks of a recording (256/11025 s each)
// add up without rounding drift. Safe to read and advance from different threads.
class VirtualClock final : public Clock {
public:
    VirtualClock(std::uint32_t startTick, std::chrono::system_clock::time_point startUtc);
    // Starts from the real clocks' present readings.
    VirtualClock();

    std::uint32_t tickCount() override;
    SystemTime utcNow() override;

    // The time of the audio delivered so far; one thread at a time sets it.
    void setElapsed(std::chrono::nanoseconds elapsed);
    void advance(std::chrono::nanoseconds step);
    std::chrono::nanoseconds elapsed() const;

    // How much real time has passed since the clock's start.
    using RealElapsed = std::function<std::chrono::nanoseconds()>;
    // For a live stream: from now on, when the time given to setElapsed falls more than
    // `maxLag` behind the real time passed (the stream stalled), the clock moves forward to
    // the real time (rounded up to a whole millisecond) and keeps that lead for the audio that
    // follows, so the stall is a silence on the clock as it was in the air. Without `realElapsed`, real time is counted
    // from the clock's construction.
    void followRealTime(std::chrono::nanoseconds maxLag, RealElapsed realElapsed = {});

private:
    std::uint32_t startTick_;
    std::chrono::system_clock::time_point startUtc_;
    std::chrono::steady_clock::time_point startSteady_;
    std::atomic<std::int64_t> elapsedNs_{0};
    // Only the thread that sets the elapsed time touches these once delivery has begun.
    RealElapsed realElapsed_;
    std::chrono::nanoseconds maxLag_{0};
    std::chrono::nanoseconds lead_{0};
};

// The clock in use: the system clock unless another has been installed. Installing is done
// while no other thread reads the clock; nullptr brings back the system clock.
void InstallClock(Clock* clock);
Clock& CurrentClock();

std::uint32_t GetTickCount();
SystemTime GetSystemTime();

} // namespace platform
