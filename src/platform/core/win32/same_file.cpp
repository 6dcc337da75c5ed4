#include "platform/core/same_file.h"

#include <optional>

#include <windows.h>

namespace platform {

namespace {

struct Identity {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> Of(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (file == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(file, &information))
        return std::nullopt;
    return Identity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

std::optional<Identity> IdentityOf(const std::string& path)
{
    // No access asked for: only the file's information is read. Directories need the flag.
    HANDLE file = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const std::optional<Identity> identity = Of(file);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    return identity;
}

std::pair<std::string, std::string> Split(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\:");
    if (separator == std::string::npos)
        return {".", path};
    return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

// File names differ only in case on Windows' file systems.
bool SameName(const std::string& a, const std::string& b)
{
    return !a.empty() && ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_EQUAL;
}

} // namespace

bool SameFile(const std::string& a, const std::string& b)
{
    const std::optional<Identity> first = IdentityOf(a), second = IdentityOf(b);
    if (first || second)
        return first == second;
    const auto [directoryA, nameA] = Split(a);
    const auto [directoryB, nameB] = Split(b);
    if (!SameName(nameA, nameB))
        return false;
    const std::optional<Identity> inA = IdentityOf(directoryA);
    return inA && inA == IdentityOf(directoryB);
}

bool IsStandardInput(const std::string& path)
{
    const std::optional<Identity> input = Of(::GetStdHandle(STD_INPUT_HANDLE));
    return input && input == IdentityOf(path);
}

} // namespace platform
