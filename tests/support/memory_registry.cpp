#include "support/memory_registry.h"

#include <algorithm>

namespace platform {

namespace {

// One spelling per key: its levels joined by single backslashes; empty for a bad path.
std::string KeyName(std::string_view subkey)
{
    const auto levels = SplitKeyPath(subkey);
    if (!levels)
        return {};
    std::string name;
    for (const std::string& level : *levels)
        name += (name.empty() ? "" : "\\") + level;
    return name;
}

} // namespace

struct MemoryRegistry::Key final : RegistryKey {
    std::string name;
    std::uint32_t access = 0;
};

MemoryRegistry::MemoryRegistry() = default;
MemoryRegistry::~MemoryRegistry() = default;

int MemoryRegistry::createKey(PredefinedKey, std::string_view subkey, std::uint32_t access, RegistryKeyHandle* key)
{
    *key = nullptr;
    const std::string name = KeyName(subkey);
    if (name.empty())
        return ERROR_INVALID_PARAMETER;
    const bool readOnly = readOnlyKeys_.count(name) != 0;
    if (readOnly && (!keyExists(name) || Grants(access, KEY_SET_VALUE)))
        return ERROR_ACCESS_DENIED;
    addKey(name);
    auto opened = std::make_unique<Key>();
    opened->name = name;
    opened->access = access;
    *key = keys_.add(std::move(opened));
    return ERROR_SUCCESS;
}

int MemoryRegistry::queryValue(RegistryKeyHandle handle, std::string_view name, char* buffer, std::size_t size)
{
    const Key* key = keys_.find(handle);
    if (!key || !IsStorableName(name))
        return ERROR_INVALID_PARAMETER;
    if (!Grants(key->access, KEY_QUERY_VALUE) || unreadableValues_.count({key->name, std::string(name)}) != 0)
        return ERROR_ACCESS_DENIED;
    const auto data = value(key->name, name);
    if (!data)
        return ERROR_FILE_NOT_FOUND;
    if (data->size() >= size)
        return ERROR_MORE_DATA;
    std::copy(data->begin(), data->end(), buffer);
    buffer[data->size()] = '\0';
    return ERROR_SUCCESS;
}

int MemoryRegistry::setStringValue(RegistryKeyHandle handle, std::string_view name, std::string_view text)
{
    const Key* key = keys_.find(handle);
    if (!key || !IsStorableName(name))
        return ERROR_INVALID_PARAMETER;
    if (!Grants(key->access, KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    values_[key->name][std::string(name)] = text;
    ++valuesSet_;
    return ERROR_SUCCESS;
}

void MemoryRegistry::addKey(const std::string& name)
{
    for (std::size_t end = name.find('\\'); end != std::string::npos; end = name.find('\\', end + 1))
        existingKeys_.insert(name.substr(0, end));
    existingKeys_.insert(name);
}

void MemoryRegistry::closeKey(RegistryKeyHandle handle) { keys_.close(handle); }

void MemoryRegistry::setReadOnly(std::string_view subkey, bool readOnly)
{
    if (readOnly)
        readOnlyKeys_.insert(KeyName(subkey));
    else
        readOnlyKeys_.erase(KeyName(subkey));
}

void MemoryRegistry::storeValue(std::string_view subkey, std::string_view name, std::string_view bytes)
{
    addKey(KeyName(subkey));
    values_[KeyName(subkey)][std::string(name)] = bytes;
}

void MemoryRegistry::denyReading(std::string_view subkey, std::string_view name)
{
    unreadableValues_.emplace(KeyName(subkey), std::string(name));
}

bool MemoryRegistry::keyExists(std::string_view subkey) const { return existingKeys_.count(KeyName(subkey)) != 0; }

std::optional<std::string> MemoryRegistry::value(std::string_view subkey, std::string_view name) const
{
    const auto key = values_.find(KeyName(subkey));
    if (key == values_.end())
        return std::nullopt;
    const auto found = key->second.find(std::string(name));
    if (found == key->second.end())
        return std::nullopt;
    return found->second;
}

std::size_t MemoryRegistry::valueCount(std::string_view subkey) const
{
    const auto key = values_.find(KeyName(subkey));
    return key == values_.end() ? 0 : key->second.size();
}

} // namespace platform
