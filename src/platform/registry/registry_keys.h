// What the registry backends share: the rules for names and the table of open keys.
#pragma once

#include "platform/registry/registry.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A key's or value's name that stays inside its key: not empty, not ".", and without "/",
// ".." or NUL (a backslash separates the levels of a key path and cannot occur in a level).
bool IsStorableName(std::string_view name);

// The levels of a key path ("Software\\Brellmoor\\KORVALE"); nothing when a level is not
// storable.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view subkey);

// Whether a key opened with `granted` rights allows an operation that needs `needed`.
constexpr bool Grants(std::uint32_t granted, std::uint32_t needed) { return (granted & needed) == needed; }

// The keys a registry has handed out and not yet closed; handles of other registries or of
// closed keys are not found.
template <typename Key> class OpenKeys {
public:
    RegistryKeyHandle add(std::unique_ptr<Key> key)
    {
        RegistryKeyHandle handle = key.get();
        keys_.emplace(handle, std::move(key));
        return handle;
    }
    Key* find(RegistryKeyHandle handle) const
    {
        const auto at = keys_.find(handle);
        return at == keys_.end() ? nullptr : at->second.get();
    }
    void close(RegistryKeyHandle handle) { keys_.erase(handle); }
    std::size_t count() const { return keys_.size(); }

private:
    std::map<RegistryKeyHandle, std::unique_ptr<Key>> keys_;
};

} // namespace platform
