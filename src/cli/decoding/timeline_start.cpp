#include "cli/decoding/timeline_start.h"

#include "platform/audio/recording/frame_source.h"
#include "platform/audio/recording/recording_dating.h"
#include "platform/core/clock.h"
#include "platform/core/crt.h"
#include "platform/core/text_encoding.h"
#include "platform/core/utf8_path.h"

#include <filesystem>
#include <string_view>

namespace cli {

namespace {

using namespace std::chrono;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the text has the shape of a Broadcast WAV date or time: three numbers, the first of
// `firstWidth` digits and two of two, with a separator between them. The format lets the
// separator be anything (it recommends '-', '_', ':', ' ' or '.').
bool HasThreeFields(std::string_view text, std::size_t firstWidth)
{
    const std::size_t second = firstWidth + 1, third = second + 3;
    return text.size() == third + 2 && !IsDigit(text[firstWidth]) && !IsDigit(text[second + 2]);
}

// "yyyy-mm-dd", a real date.
std::optional<sys_days> BroadcastDate(std::string_view text)
{
    if (!HasThreeFields(text, 4))
        return std::nullopt;
    const int y = DecimalDigits(text, 0, 4), m = DecimalDigits(text, 5, 2), d = DecimalDigits(text, 8, 2);
    const year_month_day date{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    if (y < 0 || m < 0 || d < 0 || !date.ok())
        return std::nullopt;
    return sys_days{date};
}

// "hh:mm:ss", a time of day.
std::optional<seconds> BroadcastTimeOfDay(std::string_view text)
{
    if (!HasThreeFields(text, 2))
        return std::nullopt;
    const int h = DecimalDigits(text, 0, 2), m = DecimalDigits(text, 3, 2), s = DecimalDigits(text, 6, 2);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return std::nullopt;
    return hours(h) + minutes(m) + seconds(s);
}

bool IsBlank(std::string_view field) { return field.find_first_not_of(' ') == std::string_view::npos; }

std::string Iso(UtcMoment time) { return platform::FormatIsoUtc(platform::ToSystemTime(time)); }

TimelineStart StartingAt(UtcMoment time, std::string told)
{
    return {time_point_cast<system_clock::duration>(time), std::move(told)};
}

std::optional<TimelineStart> FromBroadcastOrigination(const std::string& path,
                                                      const platform::BroadcastOrigination& origination, UtcMoment now,
                                                      std::string& error)
{
    const std::string fields = "its Broadcast WAV origination ";
    const std::optional<sys_days> date = BroadcastDate(origination.date);
    const std::optional<seconds> time = BroadcastTimeOfDay(origination.time);
    if (!date)
        error = ": " + fields + "date " + platform::QuotedBytes(origination.date) + " is not a date (yyyy-mm-dd)";
    else if (!time)
        error = ": " + fields + "time " + platform::QuotedBytes(origination.time) + " is not a time of day (hh:mm:ss)";
    else if (const std::string why = RecordingTimeError(*date + *time, now); !why.empty())
        error = ": " + fields + "date and time " + platform::QuotedBytes(origination.date) + " "
            + platform::QuotedBytes(origination.time) + " " + why;
    if (!error.empty()) {
        error = platform::InputMessage("Recording", path, error);
        return std::nullopt;
    }
    const UtcMoment start = *date + *time;
    return StartingAt(
        start,
        platform::InputMessage("Recording", path,
                               " is stamped from " + fields + "date and time, taken as UTC: " + Iso(start)));
}

std::optional<TimelineStart> FromModificationTime(const std::string& path, nanoseconds length, UtcMoment now,
                                                  std::string& error)
{
    std::error_code failure;
    const std::filesystem::file_time_type written =
        std::filesystem::last_write_time(platform::PathFromUtf8(path), failure);
    if (failure) {
        error = platform::InputMessage("Recording", path, ": cannot read its modification time: " + failure.message());
        return std::nullopt;
    }
    // In milliseconds before the change of clock, which nanoseconds since 1970 may not hold.
    const UtcMoment modified = file_clock::to_sys(floor<milliseconds>(written));
    if (const std::string why = RecordingTimeError(modified, now); !why.empty()) {
        error = platform::InputMessage("Recording", path, ": its modification time " + Iso(modified) + " " + why);
        return std::nullopt;
    }
    const UtcMoment start = modified - floor<milliseconds>(length);
    const double lengthSeconds = duration_cast<duration<double>>(length).count();
    return StartingAt(start,
                      platform::InputMessage("Recording", path,
                                             " is stamped from its modification time less its "
                                                 + platform::FormatG(lengthSeconds) + " s of audio: " + Iso(start)));
}

} // namespace

std::optional<TimelineStart> ChooseTimelineStart(const DecodeOptions& options, system_clock::time_point now,
                                                 std::string& error)
{
    switch (options.startTimeSource) {
    case StartTimeSource::RunStart:
        return TimelineStart{now, {}};
    case StartTimeSource::Given:
        return StartingAt(options.startTime, {});
    case StartTimeSource::RecordingsOwn:
        break;
    }
    const std::optional<platform::RecordingDating> dating = platform::ReadRecordingDating(options.input, error);
    if (!dating)
        return std::nullopt;
    const UtcMoment present = floor<milliseconds>(now);
    const auto& origination = dating->origination;
    if (origination && !(IsBlank(origination->date) && IsBlank(origination->time)))
        return FromBroadcastOrigination(options.input, *origination, present, error);
    return FromModificationTime(options.input, dating->duration, present, error);
}

} // namespace cli
