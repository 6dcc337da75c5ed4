#include "settings/setting_names.h"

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

} // namespace settings
