// What the command-line decoder prints: one line per key and per frame, as text or as JSON.
// Names and units arrive as Windows-1252 bytes and leave as UTF-8; in text lines a control
// character among them is shown as \xNN (the byte), in JSON as \u00NN.
#pragma once

#include "context/decoder_context.h"
#include "platform/core/clock.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

inline constexpr int MaxParameters = 5;

struct FrameReport {
    platform::SystemTime utc;
    std::string frameText;
    std::int32_t parameterCount = 0; // the parameters in use, 1 to 5
    std::array<std::int32_t, MaxParameters> bytes{};
    std::array<double, MaxParameters> values{};
    std::array<std::string, MaxParameters> names; // Windows-1252
    std::array<std::string, MaxParameters> units; // Windows-1252
};

// A confirmed key and, when they were asked for, its signal figures.
struct KeyReport {
    char key = 0;
    std::uint32_t tick = 0;
    std::optional<KeyFigures> figures;
};

// "key 5 at tick 123", with the figures "low -18.2 dBFS high -16.9 dBFS twist +1.3 dB snr 24 dB"
// after it: levels and twist to a tenth of a dB, the SNR to a whole one, and the same rounded
// numbers in JSON ("low", "high", "twist", "snr").
std::string FormatKeyLine(const KeyReport& report, bool json);
std::string FormatFrameLine(const FrameReport& frame, bool json);

// A Windows-1252 name or units text for a terminal: UTF-8, with every byte that would be a
// control character shown as \xNN.
std::string TerminalText(std::string_view windows1252);

// The shortest text that reads back as the same double; null where JSON has no number.
std::string JsonNumber(double value);

// A JSON string literal, quotes included, of UTF-8 text.
std::string JsonString(std::string_view utf8);

} // namespace cli
