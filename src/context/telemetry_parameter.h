// One telemetry parameter: how a received byte becomes an engineering value, and the
// main-window controls that show its name, value and units.
#pragma once

#include <cstddef>
#include <cstdint>

namespace settings {

inline constexpr std::size_t SettingSize = 30; // every setting's buffer: 29 bytes of text and the NUL

inline constexpr std::int32_t MaxParameters = 5;
inline constexpr std::int32_t DefaultNumParameters = 3;

struct TelemetryParameter {
    std::int32_t nameLabelId = 0;
    std::int32_t unitsLabelId = 0;
    std::int32_t valueEditId = 0;
    char name[SettingSize] = {};  // Windows-1252, NUL-terminated
    char units[SettingSize] = {}; // Windows-1252, NUL-terminated
    double offset = 0.0;
    double multiplier = 0.0; // value = byte * multiplier + offset
};

} // namespace settings
