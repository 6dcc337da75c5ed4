// The options of korvale, the desktop application.
#pragma once

#include "cli/options/mqtt_options.h"
#include "cli/options/watch_options.h"
#include "platform/window/language.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr char DesktopProgram[] = "korvale"; // the program's name in its messages

struct DesktopOptions {
    std::vector<std::string> inputs;             // recordings (and udp:[HOST:]PORT) offered as input devices,
                                                 // in the order given
    std::uint32_t udpRate = 11025;               // of UDP audio
    std::string logDirectory;                    // empty: the current directory
    std::optional<bool> guard;                   // the talk-off guard; none: the stored choice
    std::optional<std::string> device;           // a part of the input's name; none: the stored choice
    std::optional<std::int32_t> thresholdFactor; // none: the stored choice
    bool start = false;                          // press Start once the window is up
    std::optional<platform::Language> language;  // none: from LANGUAGE or the locale
    WatchOptions watch;
    MqttOptions mqtt;
    bool help = false;
    bool version = false;
};

// The options the arguments give, or nothing with `error` the usage error.
std::optional<DesktopOptions> ParseDesktopOptions(const std::vector<std::string_view>& arguments, std::string& error);

// The usage text.
std::string DesktopUsage();

} // namespace cli
