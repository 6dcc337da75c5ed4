#include "platform/registry/registry.h"

#include "platform/registry/registry_keys.h"

#include <atomic>

namespace platform {

bool IsStorableName(std::string_view name)
{
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos
        && name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<std::vector<std::string>> SplitKeyPath(std::string_view subkey)
{
    std::vector<std::string> levels;
    while (true) {
        const std::size_t separator = subkey.find('\\');
        const std::string_view level = subkey.substr(0, separator);
        if (!IsStorableName(level))
            return std::nullopt;
        levels.emplace_back(level);
        if (separator == std::string_view::npos)
            return levels;
        subkey.remove_prefix(separator + 1);
    }
}

namespace {

std::atomic<Registry*> installedRegistry{nullptr};

} // namespace

void InstallRegistry(Registry* registry) { installedRegistry.store(registry); }

Registry& CurrentRegistry()
{
    Registry* installed = installedRegistry.load();
    return installed ? *installed : SystemRegistry();
}

} // namespace platform
