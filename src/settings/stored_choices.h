// The choices the main window remembers from one run to the next, kept beside the parameter
// table: DeviceName, the input device by the name its device list shows (empty: the first
// device); ThresholdFactor, a whole number from 1 to 20 (8 unless stored); TalkOffGuard, 1 for
// on and 0 for off (off unless stored).
#pragma once

#include "context/threshold_factor.h"
#include "platform/window/window.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace settings {

// The device setting's buffer: a device name of this many bytes or more is not remembered.
inline constexpr std::size_t DeviceNameSize = 256;

struct StoredChoices {
    std::string deviceName; // Windows-1252, as the device list shows it; empty: the first device
    std::int32_t thresholdFactor = InitialThresholdFactor;
    bool talkOffGuard = false;
};

// Loaded as the parameter table is: a missing setting gets its default written; one that cannot
// be read, a threshold that is not a whole number from 1 to 20 and a guard that is not 0 or 1 are
// kept as stored while their defaults apply, and are told in one message box owned by `window`
// (none without a window).
StoredChoices LoadChoices(platform::WindowHandle window);

// Each choice stored as it is made; a device name too long to be read back is not stored.
void StoreDeviceChoice(std::string_view name);
void StoreThresholdChoice(std::int32_t factor);
void StoreGuardChoice(bool on);

} // namespace settings
