// The registry of Windows (advapi32) as the receiver's settings store. Values are the
// receiver's 8-bit texts, Windows-1252 bytes, stored as REG_SZ in UTF-16 whatever the
// system's ANSI code page, so that they read back as the same bytes everywhere.
#pragma once

#include "platform/registry/registry.h"
#include "platform/registry/registry_keys.h"

#include <string>

namespace platform {

class WindowsRegistry final : public Registry {
public:
    // Keys are opened below HKEY_LOCAL_MACHINE, or below HKEY_LOCAL_MACHINE\`under` (a place
    // of the tests' own).
    explicit WindowsRegistry(std::string under = {});
    ~WindowsRegistry() override;

    int createKey(PredefinedKey root, std::string_view subkey, std::uint32_t access, RegistryKeyHandle* key) override;
    int queryValue(RegistryKeyHandle key, std::string_view name, char* buffer, std::size_t size) override;
    int setStringValue(RegistryKeyHandle key, std::string_view name, std::string_view text) override;
    void closeKey(RegistryKeyHandle key) override;

    std::size_t openKeyCount() const { return keys_.count(); }

private:
    struct Key;
    std::string under_;
    OpenKeys<Key> keys_;
};

} // namespace platform
