#include "settings/stored_limits.h"

#include "context/decoder_context.h"
#include "platform/core/crt.h"
#include "platform/core/number_text.h"
#include "settings/load_notices.h"
#include "settings/setting_names.h"

namespace settings {

namespace {

std::optional<watch::Limit> LoadLimit(std::int32_t n, const TelemetryParameter& parameter, LoadNotices& notices)
{
    const std::string setting = ParameterLimitSetting(n);
    char buffer[SettingSize];
    if (!ReadOrRestore(setting, "", buffer, notices))
        return std::nullopt;
    std::string error;
    std::optional<watch::Limit> limit = ParseStoredLimit(parameter.name, buffer, error);
    if (!error.empty())
        notices.unusable(setting, buffer, "a limit (" + error + ")", "no limit");
    return limit;
}

std::uint32_t LoadSilenceSeconds(LoadNotices& notices)
{
    char buffer[SettingSize];
    if (!ReadOrRestore(SilenceSecondsSetting, "0", buffer, notices))
        return 0;
    const std::optional<long long> seconds = platform::ParseWholeInteger(buffer, 0, MaxSilenceSeconds);
    if (!seconds)
        notices.unusable(SilenceSecondsSetting, buffer,
                         "a whole number of seconds from 0 to " + std::to_string(MaxSilenceSeconds), "0");
    return seconds ? static_cast<std::uint32_t>(*seconds) : 0;
}

} // namespace

std::optional<watch::Limit> ParseStoredLimit(std::string_view name, std::string_view text, std::string& error)
{
    error.clear();
    if (text.empty())
        return std::nullopt;
    if (text.find_last_of("<>=") != 0) {
        error = "a limit is <HIGH, >LOW or =LOW..HIGH, with ~DEADBAND after it if wanted";
        return std::nullopt;
    }
    // Parsed after a stand-in name, so that the table's name is taken whole, whatever it holds.
    std::optional<watch::Limit> limit = watch::ParseLimit("P" + std::string(text), error);
    if (limit)
        limit->parameter = std::string(name);
    return limit;
}

watch::WatchRules LoadWatchRules(const DecoderContext& context)
{
    LoadNotices notices;
    watch::WatchRules rules;
    for (std::int32_t n = 1; n <= MaxParameters; ++n) {
        std::optional<watch::Limit> limit = LoadLimit(n, context.parameters[n - 1], notices);
        if (limit && n <= context.NumParameters)
            rules.limits.push_back(std::move(*limit));
    }
    rules.silenceSeconds = LoadSilenceSeconds(notices);
    notices.tell(context.MainWindowHandle);
    return rules;
}

} // namespace settings
