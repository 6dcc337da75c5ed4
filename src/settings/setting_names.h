// The names of the settings the receiver keeps: NumParameters, then four for each of the five
// parameters; beside them the watch's, a limit for each parameter and the silence time, and the
// choices the main window remembers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace settings {

inline constexpr char NumParametersSetting[] = "NumParameters";

// A parameter's settings, in the order they are read and edited.
enum class ParameterField { Name, Offset, Multiplier, Units };
inline constexpr ParameterField ParameterFields[] = {ParameterField::Name, ParameterField::Offset,
                                                     ParameterField::Multiplier, ParameterField::Units};

// "ParameterOffset3" for parameter 3's offset (n from 1 to 5).
std::string ParameterSetting(ParameterField field, std::int32_t n);

// "ParameterLimit3": parameter 3's limit, the text after the name ("<60~2").
std::string ParameterLimitSetting(std::int32_t n);
inline constexpr char SilenceSecondsSetting[] = "SilenceSeconds";

// The main window's remembered choices: the input device's name, the threshold factor, the
// talk-off guard.
inline constexpr char DeviceNameSetting[] = "DeviceName";
inline constexpr char ThresholdFactorSetting[] = "ThresholdFactor";
inline constexpr char TalkOffGuardSetting[] = "TalkOffGuard";

// All 21 of the parameter table: NumParameters, then the name, offset, multiplier and units of parameters 1 to 5.
const std::vector<std::string>& AllSettingNames();

} // namespace settings
