#include "cli/options/program_messages.h"

#include "resources/product.h"

namespace cli {

std::string VersionLine(std::string_view program)
{
    return std::string(program) + " (" + resources::ProductName + ") " + resources::ProductVersion;
}

int ReportUsageError(std::string_view program, std::string_view error, std::FILE* errors)
{
    const std::string name(program);
    std::fprintf(errors, "%s: %.*s\nTry '%s --help'.\n", name.c_str(), static_cast<int>(error.size()), error.data(),
                 name.c_str());
    return ExitUsage;
}

} // namespace cli
