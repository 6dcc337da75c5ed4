#include "platform/core/same_file.h"

namespace platform {

bool SameFile(const std::string& a, const std::string& b)
{
    const std::optional<FileIdentity> first = IdentityOfFile(a), second = IdentityOfFile(b);
    if (first || second)
        return first == second;
    const auto [directoryA, nameA] = SplitLastComponent(a);
    const auto [directoryB, nameB] = SplitLastComponent(b);
    if (nameA.empty() || !SameFileName(nameA, nameB))
        return false;
    const std::optional<FileIdentity> inA = IdentityOfFile(directoryA);
    return inA && inA == IdentityOfFile(directoryB);
}

bool IsStandardInput(const std::string& path)
{
    const std::optional<FileIdentity> input = IdentityOfStandardInput();
    return input && input == IdentityOfFile(path);
}

} // namespace platform
