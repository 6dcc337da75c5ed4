// The options of korvale-decode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class InputKind { Recording, StandardInput, Alsa };

struct DecodeOptions {
    InputKind inputKind = InputKind::Recording;
    std::string input;           // the recording's path, or the ALSA device name without "alsa:"
    std::uint32_t rate = 11025;  // of raw input
    bool realtime = false;
    std::int32_t threshold = 8;
    std::string logDirectory;    // empty: the current directory
    bool noLog = false;
    bool printKeys = false;
    bool json = false;
    std::string spectrumFile;
    bool listDevices = false;
    bool help = false;
    bool version = false;
};

struct DecodeOptionsResult {
    DecodeOptions options;
    std::string error; // a usage error; empty when the options are good
};

DecodeOptionsResult ParseDecodeOptions(const std::vector<std::string_view>& arguments);

extern const char DecodeUsage[];

} // namespace cli
