// What the three programs say alike: their version line, and a usage error with its hint.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace cli {

inline constexpr int ExitUsage = 2; // the exit status of a usage error

// "korvale-decode (KORVALE) v1.1"
std::string VersionLine(std::string_view program);

// "PROGRAM: ERROR" and "Try 'PROGRAM --help'.", each a line.
std::string UsageErrorText(std::string_view program, std::string_view error);

// Prints UsageErrorText on `errors`; returns ExitUsage.
int ReportUsageError(std::string_view program, std::string_view error, std::FILE* errors = stderr);

} // namespace cli
