#include "plot/utc_time.h"

#include "platform/core/clock.h"

namespace plot {

namespace {

using namespace std::chrono;

// Exactly `width` decimal digits at `at`, or -1.
int Digits(std::string_view text, std::size_t at, std::size_t width)
{
    if (at + width > text.size())
        return -1;
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

struct Fields {
    int year = -1, month = -1, day = -1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

std::optional<UtcTime> ToTime(const Fields& f)
{
    if (f.year < 0 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31 || f.hour < 0 || f.hour > 23
        || f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59 || f.millisecond < 0)
        return std::nullopt;
    const year_month_day date{year{f.year}, month{static_cast<unsigned>(f.month)}, day{static_cast<unsigned>(f.day)}};
    if (!date.ok())
        return std::nullopt;
    return sys_days{date} + hours{f.hour} + minutes{f.minute} + seconds{f.second} + milliseconds{f.millisecond};
}

bool Is(std::string_view text, std::size_t at, char c) { return at < text.size() && text[at] == c; }

// "hh:mm", "hh:mm:ss" or "hh:mm:ss.mmm" at `at` filling `f`; the position after it, or npos.
std::size_t TimeOfDay(std::string_view text, std::size_t at, Fields& f)
{
    f.hour = Digits(text, at, 2);
    f.minute = Is(text, at + 2, ':') ? Digits(text, at + 3, 2) : -1;
    if (f.hour < 0 || f.minute < 0)
        return std::string_view::npos;
    at += 5;
    if (!Is(text, at, ':'))
        return at;
    f.second = Digits(text, at + 1, 2);
    at += 3;
    if (!Is(text, at, '.'))
        return at;
    f.millisecond = Digits(text, at + 1, 3);
    return at + 4;
}

} // namespace

std::optional<UtcTime> ParseLogTime(std::string_view text)
{
    if (text.size() != 21 || text[8] != ' ' || text[11] != ':' || text[14] != ':' || text[17] != '.')
        return std::nullopt;
    Fields f;
    f.year = Digits(text, 0, 4);
    f.month = Digits(text, 4, 2);
    f.day = Digits(text, 6, 2);
    f.hour = Digits(text, 9, 2);
    f.minute = Digits(text, 12, 2);
    f.second = Digits(text, 15, 2);
    f.millisecond = Digits(text, 18, 3);
    return ToTime(f);
}

std::optional<UtcTime> ParseUtcArgument(std::string_view text)
{
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    Fields f;
    f.year = Digits(text, 0, 4);
    f.month = Digits(text, 5, 2);
    f.day = Digits(text, 8, 2);
    std::size_t end = 10;
    if (Is(text, end, 'T') || Is(text, end, ' '))
        end = TimeOfDay(text, end + 1, f);
    if (end != std::string_view::npos && Is(text, end, 'Z'))
        ++end;
    if (end != text.size())
        return std::nullopt;
    return ToTime(f);
}

std::string IsoText(UtcTime time) { return platform::FormatIsoUtc(platform::ToSystemTime(time)); }

} // namespace plot
