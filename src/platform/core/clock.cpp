#include "platform/core/clock.h"

#include "platform/core/crt.h"

namespace platform {

SystemTime ToSystemTime(std::chrono::system_clock::time_point utc)
{
    return ToSystemTime(std::chrono::floor<std::chrono::milliseconds>(utc));
}

SystemTime ToSystemTime(std::chrono::sys_time<std::chrono::milliseconds> ms)
{
    using namespace std::chrono;
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss time{ms - day};
    SystemTime result;
    result.year = static_cast<std::uint16_t>(static_cast<int>(date.year()));
    result.month = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
    result.day = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
    result.dayOfWeek = static_cast<std::uint16_t>(weekday{day}.c_encoding());
    result.hour = static_cast<std::uint16_t>(time.hours().count());
    result.minute = static_cast<std::uint16_t>(time.minutes().count());
    result.second = static_cast<std::uint16_t>(time.seconds().count());
    result.milliseconds = static_cast<std::uint16_t>(time.subseconds().count());
    return result;
}

std::chrono::sys_time<std::chrono::milliseconds> ToUtcMilliseconds(const SystemTime& utc)
{
    using namespace std::chrono;
    const sys_days date = year{utc.year} / month{utc.month} / day{utc.day};
    return date + hours{utc.hour} + minutes{utc.minute} + seconds{utc.second} + milliseconds{utc.milliseconds};
}

std::string FormatIsoUtc(const SystemTime& utc)
{
    return FormatZeroFilled(utc.year, 4) + "-" + FormatZeroFilled(utc.month, 2) + "-" + FormatZeroFilled(utc.day, 2)
        + "T" + FormatZeroFilled(utc.hour, 2) + ":" + FormatZeroFilled(utc.minute, 2) + ":"
        + FormatZeroFilled(utc.second, 2) + "." + FormatZeroFilled(utc.milliseconds, 3) + "Z";
}

VirtualClock::VirtualClock(std::uint32_t startTick, std::chrono::system_clock::time_point startUtc)
    : startTick_(startTick), startUtc_(startUtc), startSteady_(std::chrono::steady_clock::now())
{
}

VirtualClock::VirtualClock() : VirtualClock(SystemClock().tickCount(), std::chrono::system_clock::now()) {}

std::uint32_t VirtualClock::tickCount()
{
    const auto ms = static_cast<std::uint64_t>(elapsedNs_.load() / 1000000);
    return static_cast<std::uint32_t>(startTick_ + ms); // unsigned: wraps at 2^32
}

SystemTime VirtualClock::utcNow()
{
    const auto utc = startUtc_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed());
    return ToSystemTime(utc);
}

void VirtualClock::setElapsed(std::chrono::nanoseconds elapsed)
{
    elapsed += lead_;
    if (realElapsed_) {
        const std::chrono::nanoseconds real = realElapsed_();
        if (real - elapsed > maxLag_) {
            // Whole milliseconds, as the tick counter counts: the audio after the stall keeps
            // its own spacing of ticks, whatever fraction of a millisecond the stall ended on.
            const auto catchUp = std::chrono::ceil<std::chrono::milliseconds>(real - elapsed);
            lead_ += catchUp;
            elapsed += catchUp;
        }
    }
    elapsedNs_.store(elapsed.count());
}

void VirtualClock::followRealTime(std::chrono::nanoseconds maxLag, RealElapsed realElapsed)
{
    maxLag_ = maxLag;
    realElapsed_ = realElapsed ? std::move(realElapsed) : [start = startSteady_] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    };
}
void VirtualClock::advance(std::chrono::nanoseconds step) { elapsedNs_.fetch_add(step.count()); }
std::chrono::nanoseconds VirtualClock::elapsed() const { return std::chrono::nanoseconds(elapsedNs_.load()); }

namespace {
SystemClock systemClock;
std::atomic<Clock*> installedClock{&systemClock};
} // namespace

void InstallClock(Clock* clock) { installedClock.store(clock ? clock : &systemClock); }
Clock& CurrentClock() { return *installedClock.load(); }
std::uint32_t GetTickCount() { return CurrentClock().tickCount(); }
SystemTime GetSystemTime() { return CurrentClock().utcNow(); }

} // namespace platform
