#include "settings/setting_names.h"

#include "context/telemetry_parameter.h"
#include "platform/core/crt.h"

namespace settings {

namespace {

const char* Stem(ParameterField field)
{
    switch (field) {
    case ParameterField::Name:
        return "ParameterName";
    case ParameterField::Offset:
        return "ParameterOffset";
    case ParameterField::Multiplier:
        return "ParameterMultiplier";
    case ParameterField::Units:
        return "ParameterUnits";
    }
    return "";
}

} // namespace

std::string ParameterSetting(ParameterField field, std::int32_t n) { return Stem(field) + platform::FormatInt(n); }

std::string ParameterLimitSetting(std::int32_t n) { return "ParameterLimit" + platform::FormatInt(n); }

const std::vector<std::string>& AllSettingNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> made = {NumParametersSetting};
        for (std::int32_t n = 1; n <= MaxParameters; ++n)
            for (const ParameterField field : ParameterFields)
                made.push_back(ParameterSetting(field, n));
        return made;
    }();
    return names;
}

} // namespace settings
