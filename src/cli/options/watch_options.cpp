#include "cli/options/watch_options.h"

#include "platform/core/number_text.h"
#include "platform/core/text_encoding.h"
#include "platform/process/program_run.h"
#include "watch/watch.h"

#include <cmath>

namespace cli {

namespace {

constexpr char Usage[] = R"(      --limit LIMIT   what is healthy for a parameter, named as the parameter table names
                      it: "PA Temp<60" (below 60), "RSSI>-110" (above -110), "PA Power=4..6"
                      (from 4 to 6); "~N" after it ("PA Temp<60~2") clears an alarm only
                      once the value is back inside by N; repeatable (default: the limits
                      stored with the parameter table)
      --silence TIME  tell when no frame has come for TIME: minutes, or a number with s, m
                      or h ("10", "90s", "2h"; default: the stored silence time, if any)
      --on-alarm PROGRAM
                      run PROGRAM for every alarm, clear, silent and heard, the event in
                      its environment (KORVALE_EVENT, KORVALE_PARAMETER, KORVALE_VALUE, …)
)";

// Seconds per unit of a silence time's suffix; 0 for a suffix that is none.
double UnitSeconds(char suffix)
{
    switch (suffix) {
    case 's':
        return 1;
    case 'm':
        return 60;
    case 'h':
        return 3600;
    default:
        return 0;
    }
}

std::function<std::string(std::string_view)> LimitInto(std::vector<watch::Limit>& limits)
{
    return [&limits](std::string_view value) -> std::string {
        std::string error;
        const std::optional<watch::Limit> limit = watch::ParseLimit(platform::Utf8ToWindows1252(value), error);
        if (!limit)
            return "the limit " + Quoted(value) + " is not one: " + error;
        limits.push_back(*limit);
        return {};
    };
}

} // namespace

std::optional<std::uint32_t> ParseSilenceTime(std::string_view text, std::string& error)
{
    const bool suffixed = !text.empty() && UnitSeconds(text.back()) > 0;
    const double unit = suffixed ? UnitSeconds(text.back()) : 60;
    const std::optional<double> number = platform::ParseWholeNumber(suffixed ? text.substr(0, text.size() - 1) : text);
    const double seconds = number ? *number * unit : 0;
    if (!number || !(seconds >= 1) || seconds > watch::MaxSilenceSeconds || seconds != std::floor(seconds)) {
        error = "the silence time must be whole seconds from 1 s to 7 days, as minutes or with s, m or h (\"10\", "
                "\"90s\", \"2h\"), not "
            + Quoted(text);
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(seconds);
}

void AddWatchOptions(std::vector<OptionRow>& table, WatchOptions& options)
{
    table.push_back({0, "limit", true, LimitInto(options.limits)});
    table.push_back({0, "silence", true, [&options](std::string_view value) -> std::string {
                         std::string error;
                         options.silenceSeconds = ParseSilenceTime(value, error);
                         return error;
                     }});
    table.push_back({0, "on-alarm", true, TextInto(options.onAlarm, "the alarm hook's program")});
}

std::string CheckWatchOptions(const WatchOptions& options)
{
    if (options.onAlarm.empty())
        return {};
    const std::string error = platform::ExecutableFileError(options.onAlarm);
    return error.empty() ? error : "--on-alarm: " + error;
}

std::string WatchUsage() { return Usage; }

} // namespace cli
