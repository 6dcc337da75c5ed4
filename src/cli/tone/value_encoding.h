// Engineering values back into a frame: the inverse of the receiver's scaling
// (value = byte * multiplier + offset), for sending known readings: one list of values, or
// each of korvale-tone's --values lists.
#pragma once

#include "cli/options/tone_options.h"
#include "context/telemetry_parameter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// `values` is a comma-separated list of exactly `count` numbers, value i for parameter i;
// each becomes the byte round((value - offset) / multiplier), which must lie in 0..255. The
// frame's text (each byte as its low hexadecimal digit, then its high digit), or nothing with
// `error` saying which value cannot be sent.
std::optional<std::string> EncodeValues(std::string_view values, const settings::TelemetryParameter* parameters,
                                        std::int32_t count, std::string& error);

// The frame text of bytes (each 0..255) as the receiver shows it.
std::string FrameText(const std::int32_t* bytes, std::int32_t count);

// Encodes every value list into command.frames through the parameter table; false with `error`
// saying what is wrong (naming the list).
bool EncodeValueLists(ToneCommand& command, const settings::TelemetryParameter* parameters, std::int32_t count,
                      std::string& error);

} // namespace cli
