#include "cli/options/start_time.h"

#include "platform/core/clock.h"
#include "plot/utc_time.h"

namespace cli {

namespace {

using namespace std::chrono;

constexpr UtcMoment EarliestRecording{sys_days{year{1990} / January / 1}};
constexpr auto AllowedLead = days(1); // a recorder's clock a little ahead, a file copied from another zone

// "+hh:mm", "+hhmm" or "+hh", or the same with "-": how far local time is ahead of UTC.
std::optional<minutes> ParseOffset(std::string_view zone)
{
    const int hh = DecimalDigits(zone, 1, 2);
    int mm = 0;
    if (zone.size() == 6 && zone[3] == ':')
        mm = DecimalDigits(zone, 4, 2);
    else if (zone.size() == 5)
        mm = DecimalDigits(zone, 3, 2);
    else if (zone.size() != 3)
        return std::nullopt;
    if (hh < 0 || hh > 23 || mm < 0 || mm > 59)
        return std::nullopt;
    const minutes offset = hours(hh) + minutes(mm);
    return zone[0] == '-' ? -offset : offset;
}

} // namespace

int DecimalDigits(std::string_view text, std::size_t at, std::size_t width)
{
    if (at > text.size() || width > text.size() - at)
        return -1;
    int value = 0;
    for (const char c : text.substr(at, width)) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<UtcMoment> ParseZonedTime(std::string_view text)
{
    constexpr std::size_t DateLength = 10;            // yyyy-mm-dd, whose hyphens are no offset's sign
    const std::size_t sign = text.find_last_of("+-"); // a '+' or '-' at the start of the offset
    const bool hasOffset = sign != std::string_view::npos && sign > DateLength;
    const bool inUtc = !hasOffset && !text.empty() && text.back() == 'Z';
    if (!hasOffset && !inUtc)
        return std::nullopt;
    const std::string_view local = text.substr(0, hasOffset ? sign : text.size() - 1);
    const bool hasTimeOfDay = local.size() > DateLength && (local[DateLength] == 'T' || local[DateLength] == ' ');
    if (!hasTimeOfDay || local.back() == 'Z')
        return std::nullopt;
    const std::optional<minutes> offset = hasOffset ? ParseOffset(text.substr(sign)) : minutes(0);
    const std::optional<UtcMoment> time = plot::ParseUtcArgument(local);
    if (!offset || !time)
        return std::nullopt;
    return *time - *offset;
}

std::string RecordingTimeError(UtcMoment time, UtcMoment now)
{
    if (time < EarliestRecording)
        return "is before 1990";
    if (time > now + AllowedLead)
        return "is more than a day after the present (" + platform::FormatIsoUtc(platform::ToSystemTime(now)) + ")";
    return {};
}

} // namespace cli
