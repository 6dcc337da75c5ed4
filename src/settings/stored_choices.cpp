#include "settings/stored_choices.h"

#include "platform/core/crt.h"
#include "platform/core/number_text.h"
#include "settings/load_notices.h"
#include "settings/setting_names.h"
#include "settings/settings_store.h"

#include <optional>

namespace settings {

namespace {

std::string LoadDeviceName(LoadNotices& notices)
{
    char buffer[DeviceNameSize];
    return ReadOrRestore(DeviceNameSetting, "", buffer, sizeof buffer, notices) ? std::string(buffer) : std::string();
}

// A whole number from min to max as stored; one that is not is told and kept, and the default
// applies.
std::int32_t LoadWhole(const char* setting, std::int32_t min, std::int32_t max, std::int32_t fallback,
                       const std::string& expected, LoadNotices& notices)
{
    char buffer[SettingSize];
    if (!ReadOrRestore(setting, platform::FormatInt(fallback), buffer, notices))
        return fallback;
    if (const std::optional<long long> stored = platform::ParseWholeInteger(buffer, min, max))
        return static_cast<std::int32_t>(*stored);
    notices.unusable(setting, buffer, expected, platform::FormatInt(fallback));
    return fallback;
}

} // namespace

StoredChoices LoadChoices(platform::WindowHandle window)
{
    LoadNotices notices;
    StoredChoices choices;
    choices.deviceName = LoadDeviceName(notices);
    choices.thresholdFactor = LoadWhole(ThresholdFactorSetting, MinThresholdFactor, MaxThresholdFactor,
                                        InitialThresholdFactor, "a whole number from 1 to 20", notices);
    choices.talkOffGuard = LoadWhole(TalkOffGuardSetting, 0, 1, 0, "0 (off) or 1 (on)", notices) == 1;
    notices.tell(window);
    return choices;
}

void StoreDeviceChoice(std::string_view name)
{
    if (name.size() < DeviceNameSize)
        WriteSetting(DeviceNameSetting, std::string(name).c_str());
}

void StoreThresholdChoice(std::int32_t factor)
{
    WriteSetting(ThresholdFactorSetting, platform::FormatInt(factor).c_str());
}

void StoreGuardChoice(bool on) { WriteSetting(TalkOffGuardSetting, on ? "1" : "0"); }

} // namespace settings
