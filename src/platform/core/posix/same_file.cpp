// File identities on Linux: device and inode.
#include "platform/core/same_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

FileIdentity Of(const struct stat& status)
{
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

} // namespace

std::optional<FileIdentity> IdentityOfFile(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? std::optional(Of(status)) : std::nullopt;
}

std::optional<FileIdentity> IdentityOfStandardInput()
{
    struct stat status {};
    return ::fstat(STDIN_FILENO, &status) == 0 ? std::optional(Of(status)) : std::nullopt;
}

std::pair<std::string, std::string> SplitLastComponent(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool SameFileName(const std::string& a, const std::string& b) { return a == b; }

} // namespace platform
