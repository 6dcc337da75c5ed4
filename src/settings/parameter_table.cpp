#include "settings/parameter_table.h"

#include "capture/decoder_context.h"
#include "platform/crt.h"
#include "settings/settings_store.h"

#include <string>
#include <string_view>

namespace settings {

namespace {

struct ParameterDefaults {
    std::int32_t nameLabelId;
    std::int32_t valueEditId;
    std::int32_t unitsLabelId;
    const char* name;
    double offset;
    double multiplier;
    const char* units;
};

// Control IDs of the main window's parameter rows, and the built-in defaults. Parameter 1's
// units are the degree sign of Windows-1252 followed by C.
constexpr ParameterDefaults Defaults[MaxParameters] = {
    {1019, 1020, 1021, "PA Temp", 72.73292, -0.31056, "\xB0" "C"},
    {1022, 1024, 1023, "PA Power", -0.69, 0.02753, "W"},
    {1025, 1027, 1026, "RSSI", -143.667, 0.392157, "dBm"},
    {1028, 1030, 1029, "Parameter 4", 0.0, 1.0, "Units 4"},
    {1034, 1036, 1035, "Parameter 5", 0.0, 1.0, "Units 5"},
};

std::string SettingName(const char* stem, std::int32_t n) { return stem + platform::FormatInt(n); }

void CopyText(std::string_view source, char (&destination)[SettingSize])
{
    const std::size_t length = source.copy(destination, SettingSize - 1);
    destination[length] = '\0';
}

std::int32_t LoadNumParameters()
{
    char buffer[SettingSize];
    const std::int32_t stored = ReadSetting("NumParameters", buffer, sizeof buffer) ? platform::ParseInt(buffer) : 0;
    if (stored >= 1 && stored <= MaxParameters)
        return stored;
    WriteSetting("NumParameters", platform::FormatInt(DefaultNumParameters).c_str());
    return DefaultNumParameters;
}

void LoadText(const std::string& setting, const char* fallback, char (&text)[SettingSize])
{
    char buffer[SettingSize];
    if (ReadSetting(setting.c_str(), buffer, sizeof buffer)) {
        CopyText(buffer, text);
        return;
    }
    CopyText(fallback, text);
    WriteSetting(setting.c_str(), fallback);
}

// A stored text that is not a number gives 0.0 and is left as it is.
double LoadNumber(const std::string& setting, double fallback)
{
    char buffer[SettingSize];
    if (ReadSetting(setting.c_str(), buffer, sizeof buffer))
        return platform::ParseDouble(buffer);
    WriteSetting(setting.c_str(), platform::FormatG(fallback).c_str());
    return fallback;
}

void LoadParameter(TelemetryParameter& parameter, std::int32_t n, platform::WindowHandle window)
{
    const ParameterDefaults& defaults = Defaults[n - 1];
    parameter.nameLabelId = defaults.nameLabelId;
    parameter.valueEditId = defaults.valueEditId;
    parameter.unitsLabelId = defaults.unitsLabelId;
    LoadText(SettingName("ParameterName", n), defaults.name, parameter.name);
    if (window)
        window->setItemText(parameter.nameLabelId, parameter.name);
    parameter.offset = LoadNumber(SettingName("ParameterOffset", n), defaults.offset);
    parameter.multiplier = LoadNumber(SettingName("ParameterMultiplier", n), defaults.multiplier);
    LoadText(SettingName("ParameterUnits", n), defaults.units, parameter.units);
    if (window)
        window->setItemText(parameter.unitsLabelId, parameter.units);
}

void ShowParameterRow(const TelemetryParameter& parameter, bool visible, platform::WindowHandle window)
{
    if (!window)
        return;
    window->showItem(parameter.nameLabelId, visible);
    window->showItem(parameter.valueEditId, visible);
    window->showItem(parameter.unitsLabelId, visible);
}

} // namespace

void LoadParameters(DecoderContext& context)
{
    context.NumParameters = LoadNumParameters();
    for (std::int32_t n = 1; n <= MaxParameters; ++n)
        LoadParameter(context.parameters[n - 1], n, context.MainWindowHandle);
    for (std::int32_t n = 1; n <= MaxParameters; ++n)
        ShowParameterRow(context.parameters[n - 1], n <= context.NumParameters, context.MainWindowHandle);
}

} // namespace settings
