// Whether two names lead to one file, so that a program can refuse to write an output over
// one of its own inputs however the user spelled the paths (a link, "./", "..", another
// directory's name for the same place).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace platform {

// The same device and inode (on Windows, volume and file index) when both exist; when neither
// exists yet, the same name in the same directory (a file that a run is about to make).
bool SameFile(const std::string& a, const std::string& b);

// Whether `path` is the file that standard input was redirected from.
bool IsStandardInput(const std::string& path);

// What each system's backend gives the two above.

// A file as the system tells it from every other: device and inode, or volume and file index.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOfFile(const std::string& path); // nothing when it is not there
std::optional<FileIdentity> IdentityOfStandardInput();               // nothing for a pipe or a terminal without one
// The directory a path's last component lives in ("." for none), and that component.
std::pair<std::string, std::string> SplitLastComponent(const std::string& path);
// Whether two file names are one name on this system's file systems.
bool SameFileName(const std::string& a, const std::string& b);

} // namespace platform
