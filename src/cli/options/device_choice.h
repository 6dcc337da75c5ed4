// korvale's --device NAME: the input device it means, among those the window lists (the
// devices that record 11025 Hz mono 16-bit), before the window opens.
#pragma once

#include "platform/audio/wave_input.h"

#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The whole name (Windows-1252, as the device list shows it) of the listed device named `wanted`
// (UTF-8), else of the first one, in the system's order, whose name contains it; nothing when
// none does, with `error` the usage error that lists the devices.
std::optional<std::string> ChooseDevice(platform::WaveInSystem& devices, std::string_view wanted, std::string& error);

} // namespace cli
