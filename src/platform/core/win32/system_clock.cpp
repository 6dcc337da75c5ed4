// The machine's clocks on Windows: the tick counter, which wraps at 2^32 by itself, and the
// system's UTC time.
#include "platform/core/clock.h"

#include <windows.h>

namespace platform {

std::uint32_t SystemClock::tickCount() { return ::GetTickCount(); }

SystemTime SystemClock::utcNow()
{
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    SystemTime time;
    time.year = now.wYear;
    time.month = now.wMonth;
    time.dayOfWeek = now.wDayOfWeek;
    time.day = now.wDay;
    time.hour = now.wHour;
    time.minute = now.wMinute;
    time.second = now.wSecond;
    time.milliseconds = now.wMilliseconds;
    return time;
}

} // namespace platform
