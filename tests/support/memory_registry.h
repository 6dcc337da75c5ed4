// A registry held in memory, for tests: keys and values as the file store keeps them, plus a
// key that can be made read-only, as a user who may not write under the root meets it (it
// cannot be created, and opening it for writing is denied).
#pragma once

#include "platform/registry/registry.h"
#include "platform/registry/registry_keys.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace platform {

class MemoryRegistry final : public Registry {
public:
    MemoryRegistry();
    ~MemoryRegistry() override;

    int createKey(PredefinedKey root, std::string_view subkey, std::uint32_t access, RegistryKeyHandle* key) override;
    int queryValue(RegistryKeyHandle key, std::string_view name, char* buffer, std::size_t size) override;
    int setStringValue(RegistryKeyHandle key, std::string_view name, std::string_view text) override;
    void closeKey(RegistryKeyHandle key) override;

    void setReadOnly(std::string_view subkey, bool readOnly);
    // Stores raw bytes as another program might, bypassing every check.
    void storeValue(std::string_view subkey, std::string_view name, std::string_view bytes);
    // The value stays stored but can no longer be queried, as a file the user may not read.
    void denyReading(std::string_view subkey, std::string_view name);

    bool keyExists(std::string_view subkey) const;
    std::optional<std::string> value(std::string_view subkey, std::string_view name) const;
    std::size_t valueCount(std::string_view subkey) const;
    std::size_t openKeyCount() const { return keys_.count(); }
    int valuesSet() const { return valuesSet_; } // successful setStringValue calls

private:
    struct Key;
    // The key and every level above it.
    void addKey(const std::string& name);

    std::set<std::string> existingKeys_;
    std::set<std::string> readOnlyKeys_;
    std::set<std::pair<std::string, std::string>> unreadableValues_;
    std::map<std::string, std::map<std::string, std::string>> values_;
    OpenKeys<Key> keys_;
    int valuesSet_ = 0;
};

} // namespace platform
