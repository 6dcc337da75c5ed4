#include "cli/outputs/overwrite_check.h"

#include "platform/core/same_file.h"

namespace cli {

std::string OverwriteError(std::string_view what, const std::string& path, const std::vector<GuardedFile>& inputs)
{
    for (const GuardedFile& input : inputs) {
        const bool standardInput = input.path == "-";
        if (standardInput ? platform::IsStandardInput(path) : platform::SameFile(path, input.path))
            return "refusing to write " + std::string(what) + " " + path + " over " + input.what
                + (standardInput ? " that standard input reads" : " " + input.path);
    }
    return {};
}

} // namespace cli
