#include "settings/settings_store.h"

#include "platform/registry/registry.h"

namespace settings {

namespace {

platform::RegistryKeyHandle OpenSettingsKey(std::uint32_t access)
{
    platform::RegistryKeyHandle key = nullptr;
    platform::CurrentRegistry().createKey(platform::PredefinedKey::LocalMachine, SettingsKey, access, &key);
    return key;
}

} // namespace

int ReadSetting(const char* name, char* buffer, std::size_t size)
{
    return QuerySetting(name, buffer, size).state == SettingState::Read ? 1 : 0;
}

SettingRead QuerySetting(const char* name, char* buffer, std::size_t size)
{
    // Creating a missing key depends on the rights over the level above it, not on the rights
    // asked for, so read access alone still creates the key on a fresh machine and also opens
    // a key that the user may read but not write.
    platform::RegistryKeyHandle key = OpenSettingsKey(platform::KEY_QUERY_VALUE);
    if (!key)
        return {};
    platform::Registry& registry = platform::CurrentRegistry();
    const int result = registry.queryValue(key, name, buffer, size);
    registry.closeKey(key);
    switch (result) {
    case platform::ERROR_SUCCESS:
        return {SettingState::Read};
    case platform::ERROR_FILE_NOT_FOUND:
    case platform::ERROR_MORE_DATA:
        return {};
    case platform::ERROR_ACCESS_DENIED:
        return {SettingState::Unreadable, "access denied"};
    default:
        return {SettingState::Unreadable, "not readable"};
    }
}

int WriteSetting(const char* name, const char* text)
{
    platform::RegistryKeyHandle key = OpenSettingsKey(platform::KEY_QUERY_VALUE | platform::KEY_SET_VALUE);
    if (!key)
        return 0;
    platform::Registry& registry = platform::CurrentRegistry();
    const int result = registry.setStringValue(key, name, text);
    registry.closeKey(key);
    return result == platform::ERROR_SUCCESS ? 1 : 0;
}

} // namespace settings
