#include "platform/core/same_file.h"

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> Of(const struct stat& status) { return Identity{status.st_dev, status.st_ino}; }

std::optional<Identity> IdentityOf(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? Of(status) : std::nullopt;
}

// The directory a path's last component lives in, and that component.
std::pair<std::string, std::string> Split(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace

bool SameFile(const std::string& a, const std::string& b)
{
    const std::optional<Identity> first = IdentityOf(a), second = IdentityOf(b);
    if (first || second)
        return first == second;
    const auto [directoryA, nameA] = Split(a);
    const auto [directoryB, nameB] = Split(b);
    if (nameA.empty() || nameA != nameB)
        return false;
    const std::optional<Identity> inA = IdentityOf(directoryA);
    return inA && inA == IdentityOf(directoryB);
}

bool IsStandardInput(const std::string& path)
{
    struct stat status {};
    const std::optional<Identity> input = ::fstat(STDIN_FILENO, &status) == 0 ? Of(status) : std::nullopt;
    return input && input == IdentityOf(path);
}

} // namespace platform
