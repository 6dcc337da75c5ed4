// The parameter table of a command-line program: filled from the stored settings as the
// receiver fills it at start-up, with a setting that cannot be read told on the error stream.
#pragma once

#include <cstdio>
#include <string_view>

struct DecoderContext;

namespace cli {

// Loads the table into the process's decoder context and returns that context.
DecoderContext& LoadStoredParameters(std::string_view program, std::FILE* errors);

} // namespace cli
