// The detection threshold factor's range, and the factor a run starts with.
#pragma once

#include <cstdint>

inline constexpr std::int32_t MinThresholdFactor = 1;
inline constexpr std::int32_t MaxThresholdFactor = 20;
inline constexpr std::int32_t InitialThresholdFactor = 8;
