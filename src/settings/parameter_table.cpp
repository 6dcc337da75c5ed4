#include "settings/parameter_table.h"

#include "context/decoder_context.h"
#include "platform/core/crt.h"
#include "platform/core/number_text.h"
#include "platform/core/text_encoding.h"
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

// Settings named in one message, each with what is to be said of it.
class SettingList {
public:
    void add(const std::string& entry)
    {
        text_ += (text_.empty() ? "" : ", ") + entry;
        ++count_;
    }
    bool empty() const { return count_ == 0; }
    bool one() const { return count_ == 1; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    int count_ = 0;
};

// What one load could not take as it is stored, told in one message at its end: settings that
// exist but cannot be read, and stored texts that are not the numbers their settings hold.
// Neither kind is written over.
class LoadNotices {
public:
    void unreadable(const std::string& setting, const char* reason) { unreadable_.add(setting + " (" + reason + ")"); }

    void unusable(const std::string& setting, const char* text, const char* expected, const std::string& used)
    {
        unusable_.add(setting + " (" + platform::QuotedBytes(text) + " is not " + expected + ": " + used
                      + " applies for this run)");
    }

    void tell(platform::WindowHandle window) const
    {
        std::string message;
        if (!unreadable_.empty()) {
            const bool one = unreadable_.one();
            message = std::string("Could not read the setting") + (one ? " " : "s ") + unreadable_.text() + "; "
                + (one ? "its default applies for this run, and the stored value is kept"
                       : "their defaults apply for this run, and the stored values are kept");
        }
        if (!unusable_.empty()) {
            const bool one = unusable_.one();
            message += (message.empty() ? "" : "\n") + std::string("Could not use the setting") + (one ? " " : "s ")
                + unusable_.text() + "; "
                + (one ? "the stored text is kept until a new value is saved"
                       : "the stored texts are kept until new values are saved");
        }
        if (!message.empty() && window)
            window->messageBox(message, resources::MessageCaption, platform::MB_OK | platform::MB_ICONWARNING);
    }

private:
    SettingList unreadable_;
    SettingList unusable_;
};

// Reads the setting into buffer; true when it holds the stored text. A missing setting gets
// `fallback` written back; one that exists but cannot be read is noted and never written over.
bool ReadOrRestore(const std::string& setting, const std::string& fallback, char (&buffer)[SettingSize],
                   LoadNotices& notices)
{
    const SettingRead read = QuerySetting(setting.c_str(), buffer, sizeof buffer);
    if (read.state == SettingState::Missing)
        WriteSetting(setting.c_str(), fallback.c_str());
    else if (read.state == SettingState::Unreadable)
        notices.unreadable(setting, read.reason);
    return read.state == SettingState::Read;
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
