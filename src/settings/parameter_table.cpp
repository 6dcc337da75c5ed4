#include "settings/parameter_table.h"

#include "context/decoder_context.h"
#include "platform/core/crt.h"
#include "resources/product.h"
#include "settings/setting_names.h"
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

// The settings of one load that exist but could not be read, told in one message at its end.
class UnreadableSettings {
public:
    void note(const std::string& setting, const char* reason)
    {
        list_ += (list_.empty() ? "" : ", ") + setting + " (" + reason + ")";
        ++count_;
    }

    void tell(platform::WindowHandle window) const
    {
        if (count_ == 0 || !window)
            return;
        const bool one = count_ == 1;
        window->messageBox(std::string("Could not read the setting") + (one ? " " : "s ") + list_ + "; "
                               + (one ? "its default applies for this run, and the stored value is kept"
                                      : "their defaults apply for this run, and the stored values are kept"),
                           resources::MessageCaption, platform::MB_OK | platform::MB_ICONWARNING);
    }

private:
    std::string list_;
    int count_ = 0;
};

// Reads the setting into buffer; true when it holds the stored text. A missing setting gets
// `fallback` written back; one that exists but cannot be read is noted and never written over.
bool ReadOrRestore(const std::string& setting, const std::string& fallback, char (&buffer)[SettingSize],
                   UnreadableSettings& unreadable)
{
    const SettingRead read = QuerySetting(setting.c_str(), buffer, sizeof buffer);
    if (read.state == SettingState::Missing)
        WriteSetting(setting.c_str(), fallback.c_str());
    else if (read.state == SettingState::Unreadable)
        unreadable.note(setting, read.reason);
    return read.state == SettingState::Read;
}

std::int32_t LoadNumParameters(UnreadableSettings& unreadable)
{
    const std::string fallback = platform::FormatInt(DefaultNumParameters);
    char buffer[SettingSize];
    if (ReadOrRestore(NumParametersSetting, fallback, buffer, unreadable)) {
        if (const std::int32_t stored = platform::ParseInt(buffer); stored >= 1 && stored <= MaxParameters)
            return stored;
        WriteSetting(NumParametersSetting, fallback.c_str()); // out of range: the default takes its place
    }
    return DefaultNumParameters;
}

void LoadText(const std::string& setting, const char* fallback, char (&text)[SettingSize],
              UnreadableSettings& unreadable)
{
    char buffer[SettingSize];
    CopyText(ReadOrRestore(setting, fallback, buffer, unreadable) ? buffer : fallback, text);
}

// A stored text that is not a number gives 0.0 and is left as it is.
double LoadNumber(const std::string& setting, double fallback, UnreadableSettings& unreadable)
{
    char buffer[SettingSize];
    return ReadOrRestore(setting, platform::FormatG(fallback), buffer, unreadable) ? platform::ParseDouble(buffer)
                                                                                   : fallback;
}

void LoadParameter(TelemetryParameter& parameter, std::int32_t n, platform::WindowHandle window,
                   UnreadableSettings& unreadable)
{
    const ParameterDefaults& defaults = Defaults[n - 1];
    parameter.nameLabelId = defaults.nameLabelId;
    parameter.valueEditId = defaults.valueEditId;
    parameter.unitsLabelId = defaults.unitsLabelId;
    LoadText(ParameterSetting(ParameterField::Name, n), defaults.name, parameter.name, unreadable);
    if (window)
        window->setItemText(parameter.nameLabelId, parameter.name);
    parameter.offset = LoadNumber(ParameterSetting(ParameterField::Offset, n), defaults.offset, unreadable);
    parameter.multiplier = LoadNumber(ParameterSetting(ParameterField::Multiplier, n), defaults.multiplier, unreadable);
    LoadText(ParameterSetting(ParameterField::Units, n), defaults.units, parameter.units, unreadable);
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
    UnreadableSettings unreadable;
    context.NumParameters = LoadNumParameters(unreadable);
    for (std::int32_t n = 1; n <= MaxParameters; ++n)
        LoadParameter(context.parameters[n - 1], n, context.MainWindowHandle, unreadable);
    for (std::int32_t n = 1; n <= MaxParameters; ++n)
        ShowParameterRow(context.parameters[n - 1], n <= context.NumParameters, context.MainWindowHandle);
    unreadable.tell(context.MainWindowHandle);
}

} // namespace settings
