#include "settings/parameter_table.h"

#include "context/decoder_context.h"
#include "platform/core/crt.h"
#include "platform/core/number_text.h"
#include "settings/load_notices.h"
#include "settings/setting_names.h"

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
    {1019, 1020, 1021, "PA Temp", 72.73292, -0.31056,
     "\xB0"
     "C"},
    {1022, 1024, 1023, "PA Power", -0.69, 0.02753, "W"},
    {1025, 1027, 1026, "RSSI", -143.667, 0.392157, "dBm"},
    {1028, 1030, 1029, "Parameter 4", 0.0, 1.0, "Units 4"},
    {1034, 1036, 1035, "Parameter 5", 0.0, 1.0, "Units 5"},
};

void CopyText(std::string_view source, char (&destination)[SettingSize])
{
    const std::size_t length = source.copy(destination, SettingSize - 1);
    destination[length] = '\0';
}

// A stored text that is not a whole number from 1 to 5 is told and kept: the count atoi reads
// from it applies where that is from 1 to 5, else the default.
std::int32_t LoadNumParameters(LoadNotices& notices)
{
    char buffer[SettingSize];
    if (!ReadOrRestore(NumParametersSetting, platform::FormatInt(DefaultNumParameters), buffer, notices))
        return DefaultNumParameters;
    const std::int32_t read = platform::ParseInt(buffer);
    if (platform::ParseWholeInteger(buffer, 1, MaxParameters))
        return read;
    const std::int32_t used = read >= 1 && read <= MaxParameters ? read : DefaultNumParameters;
    notices.unusable(NumParametersSetting, buffer, "a whole number from 1 to 5", platform::FormatInt(used));
    return used;
}

void LoadText(const std::string& setting, const char* fallback, char (&text)[SettingSize], LoadNotices& notices)
{
    char buffer[SettingSize];
    CopyText(ReadOrRestore(setting, fallback, buffer, notices) ? buffer : fallback, text);
}

// The stored text as atof reads it (0.0 where it holds no number); one that is not a number in
// the C locale's form is told and left as it is.
double LoadNumber(const std::string& setting, double fallback, LoadNotices& notices)
{
    char buffer[SettingSize];
    if (!ReadOrRestore(setting, platform::FormatG(fallback), buffer, notices))
        return fallback;
    const double read = platform::ParseDouble(buffer);
    if (!platform::ParseWholeNumber(buffer))
        notices.unusable(setting, buffer, "a number", platform::FormatG(read));
    return read;
}

void LoadParameter(TelemetryParameter& parameter, std::int32_t n, platform::WindowHandle window, LoadNotices& notices)
{
    const ParameterDefaults& defaults = Defaults[n - 1];
    parameter.nameLabelId = defaults.nameLabelId;
    parameter.valueEditId = defaults.valueEditId;
    parameter.unitsLabelId = defaults.unitsLabelId;
    LoadText(ParameterSetting(ParameterField::Name, n), defaults.name, parameter.name, notices);
    if (window)
        window->setItemText(parameter.nameLabelId, parameter.name);
    parameter.offset = LoadNumber(ParameterSetting(ParameterField::Offset, n), defaults.offset, notices);
    parameter.multiplier = LoadNumber(ParameterSetting(ParameterField::Multiplier, n), defaults.multiplier, notices);
    LoadText(ParameterSetting(ParameterField::Units, n), defaults.units, parameter.units, notices);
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
    LoadNotices notices;
    context.NumParameters = LoadNumParameters(notices);
    for (std::int32_t n = 1; n <= MaxParameters; ++n)
        LoadParameter(context.parameters[n - 1], n, context.MainWindowHandle, notices);
    for (std::int32_t n = 1; n <= MaxParameters; ++n)
        ShowParameterRow(context.parameters[n - 1], n <= context.NumParameters, context.MainWindowHandle);
    notices.tell(context.MainWindowHandle);
}

} // namespace settings
