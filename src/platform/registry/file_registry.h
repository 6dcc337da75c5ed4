// The registry kept in the file system: a key is a directory under the root
// (<root>/HKEY_LOCAL_MACHINE/Software/Brellmoor/KORVALE), a value is a file in it holding
// exactly the value's text, without a terminating NUL, so the files can be read and edited as
// plain text. Values are replaced atomically (a temporary file renamed over the old one), so a
// crash never leaves a half-written value. A key grants the rights that the directory's
// permissions give the process.
#pragma once

#include "platform/registry/registry.h"
#include "platform/registry/registry_keys.h"

#include <filesystem>
#include <string>

namespace platform {

// $KORVALE_REGISTRY when set, else $XDG_CONFIG_HOME/korvale/registry, else
// ~/.config/korvale/registry; empty when none of them can be formed.
std::filesystem::path DefaultRegistryRoot();

class FileRegistry final : public Registry {
public:
    explicit FileRegistry(std::filesystem::path root);
    ~FileRegistry() override;

    int createKey(PredefinedKey root, std::string_view subkey, std::uint32_t access, RegistryKeyHandle* key) override;
    int queryValue(RegistryKeyHandle key, std::string_view name, char* buffer, std::size_t size) override;
    int setStringValue(RegistryKeyHandle key, std::string_view name, std::string_view text) override;
    void closeKey(RegistryKeyHandle key) override;

    const std::filesystem::path& root() const { return root_; }
    std::size_t openKeyCount() const { return keys_.count(); }

private:
    struct Key;
    std::filesystem::path root_;
    OpenKeys<Key> keys_;
};

} // namespace platform
