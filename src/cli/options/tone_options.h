// The options of korvale-tone.
#pragma once

#include "tonegen/tone_generator.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr char ToneProgram[] = "korvale-tone"; // the program's name in its messages

struct ToneCommand {
    tonegen::ToneOptions tone;
    std::string output;                  // a path, or "-" for standard output
    std::string format;                  // --format; empty: the output's extension, raw for "-"
    std::uint32_t channels = 1;          // each carrying the same signal
    std::vector<std::string> frames;     // frame texts as the receiver shows them
    std::vector<std::string> valueLists; // one frame of engineering values each (--values)
    bool verbose = false;
    bool help = false;
    bool version = false;
};

// The options the arguments give, or nothing with `error` the usage error.
std::optional<ToneCommand> ParseToneOptions(const std::vector<std::string_view>& arguments, std::string& error);

// Empty when `frame` is one frame's text: hexadecimal digits, two per byte, at least one byte.
std::string FrameTextError(std::string_view frame);

// The frames as one text for the tone generator.
std::string JoinFrames(const std::vector<std::string>& frames);

// The usage text, with the formats this system writes.
std::string ToneUsage();

} // namespace cli
