// File identities on Windows: volume serial number and file index.
#include "platform/core/same_file.h"

#include "platform/core/win32/wide_text.h"

#include <windows.h>

namespace platform {

namespace {

std::optional<FileIdentity> Of(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (file == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(file, &information))
        return std::nullopt;
    const std::uint64_t index =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return FileIdentity{information.dwVolumeSerialNumber, index};
}

} // namespace

std::optional<FileIdentity> IdentityOfFile(const std::string& path)
{
    // No access asked for: only the file's information is read. Directories need the flag.
    HANDLE file = ::CreateFileW(WideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const std::optional<FileIdentity> identity = Of(file);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    return identity;
}

std::optional<FileIdentity> IdentityOfStandardInput() { return Of(::GetStdHandle(STD_INPUT_HANDLE)); }

std::pair<std::string, std::string> SplitLastComponent(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\:");
    if (separator == std::string::npos)
        return {".", path};
    return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

// File names differ only in case on Windows' file systems.
bool SameFileName(const std::string& a, const std::string& b)
{
    return ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, WideFromUtf8(a).c_str(), -1, WideFromUtf8(b).c_str(), -1)
        == CSTR_EQUAL;
}

} // namespace platform
