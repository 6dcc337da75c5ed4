#include "cli/options/program_messages.h"

#include "platform/core/console.h"
#include "resources/product.h"

namespace cli {

std::string VersionLine(std::string_view program)
{
    return std::string(program) + " (" + resources::ProductName + ") " + resources::ProductVersion;
}

std::string UsageErrorText(std::string_view program, std::string_view error)
{
    const std::string name(program);
    return name + ": " + std::string(error) + "\nTry '" + name + " --help'.\n";
}

int ReportUsageError(std::string_view program, std::string_view error, std::FILE* errors)
{
    platform::WriteText(errors, UsageErrorText(program, error));
    return ExitUsage;
}

} // namespace cli
