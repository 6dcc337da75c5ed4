// How a recording's output and format are named, the same whichever writer a build has.
#pragma once

#include <string>

namespace platform {

bool IsStandardOutput(const std::string& path);

// What the output is written as, lower case: the named `format`, else the path's extension
// (without its dot), else raw on standard output.
std::string OutputFormatName(const std::string& path, const std::string& format);

// The output as messages name it: standard output, or the path in quotes.
std::string OutputName(const std::string& path);

// Why neither `format` nor the path's extension names one of SoundFileExtensions.
std::string UnknownFormatError(const std::string& path, const std::string& format);

} // namespace platform
