#include "settings/parameters_dialog.h"

#include "context/telemetry_parameter.h"
#include "platform/core/crt.h"
#include "platform/core/number_text.h"
#include "resources/product.h"
#include "resources/resource_ids.h"
#include "settings/setting_names.h"
#include "settings/settings_store.h"

#include <climits>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace settings {

namespace {

// What a field must hold to be stored.
enum class FieldHolds { Text, Count, Number };

struct SettingEdit {
    std::string setting;
    int editId;
    FieldHolds holds;
    std::string description; // as messages name the field: "offset of parameter 1"
};

FieldHolds WhatFieldHolds(ParameterField field)
{
    return field == ParameterField::Offset || field == ParameterField::Multiplier ? FieldHolds::Number
                                                                                  : FieldHolds::Text;
}

std::string FieldDescription(ParameterField field, std::int32_t n)
{
    const char* what = field == ParameterField::Name ? "name"
        : field == ParameterField::Offset            ? "offset"
        : field == ParameterField::Multiplier        ? "multiplier"
                                                     : "units";
    return std::string(what) + " of parameter " + platform::FormatInt(n);
}

// The fixed pairing, in the order used both for filling and for storing: NumParameters, then
// the name, offset, multiplier and units of parameters 1 to 5, in the edits that follow
// FirstParameterEdit one by one.
const std::vector<SettingEdit>& SettingEdits()
{
    static const std::vector<SettingEdit> pairs = [] {
        std::vector<SettingEdit> made = {
            {NumParametersSetting, resources::NumParametersEdit, FieldHolds::Count, "number of parameters"}};
        int editId = resources::FirstParameterEdit;
        for (std::int32_t n = 1; n <= MaxParameters; ++n)
            for (const ParameterField field : ParameterFields)
                made.push_back(
                    {ParameterSetting(field, n), editId++, WhatFieldHolds(field), FieldDescription(field, n)});
        return made;
    }();
    return pairs;
}

std::string NumParametersMessageText()
{
    std::string text = NumParametersMessage;
    text.replace(text.find("%d"), 2, platform::FormatInt(MaxParameters));
    return text;
}

// The whole text of the field, however long.
std::string FieldText(platform::WindowHandle dialog, const SettingEdit& pair)
{
    return dialog->itemText(pair.editId, std::numeric_limits<std::size_t>::max());
}

// The message refusing the field's text, empty when it may be stored. A number must be stored
// whole, so it may not be longer than a setting holds.
std::string FieldError(const SettingEdit& pair, const std::string& text)
{
    if (pair.holds == FieldHolds::Text)
        return {};
    const std::string refused = ", not \"" + text + "\".";
    if (text.size() >= SettingSize)
        return "The " + pair.description + " must be at most " + platform::FormatInt(SettingSize - 1)
            + " characters long" + refused;
    if (pair.holds == FieldHolds::Count && !platform::ParseWholeInteger(text, LLONG_MIN, LLONG_MAX))
        return "The " + pair.description + " must be a whole number from 1 to " + platform::FormatInt(MaxParameters)
            + refused;
    if (pair.holds == FieldHolds::Number && !platform::ParseWholeNumber(text))
        return "The " + pair.description + " must be a number such as -1.5 or 2e-3" + refused;
    return {};
}

bool IsCountOutOfRange(const SettingEdit& pair, const std::string& text)
{
    return pair.holds == FieldHolds::Count && !platform::ParseWholeInteger(text, 1, MaxParameters);
}

// A setting that exists but cannot be read showed as an empty field; left empty, the field
// does not replace the stored value. The number of parameters is always asked for.
bool KeepsUnreadableSetting(platform::WindowHandle dialog, const SettingEdit& pair)
{
    if (pair.holds == FieldHolds::Count || !FieldText(dialog, pair).empty())
        return false;
    char buffer[SettingSize];
    return QuerySetting(pair.setting.c_str(), buffer, sizeof buffer).state == SettingState::Unreadable;
}

void Warn(platform::WindowHandle dialog, const std::string& text)
{
    dialog->messageBox(text, resources::MessageCaption, platform::MB_OK | platform::MB_ICONWARNING);
}

// Every field that will be stored holds what it must, checked in the order of storing; the
// first that does not is told and marked (a number of parameters outside 1 to 5 is told with
// the fixed message, and the focus stays where it is).
bool FieldsMayBeStored(platform::WindowHandle dialog)
{
    for (const SettingEdit& pair : SettingEdits()) {
        if (KeepsUnreadableSetting(dialog, pair))
            continue;
        const std::string text = FieldText(dialog, pair);
        if (const std::string error = FieldError(pair, text); !error.empty()) {
            Warn(dialog, error);
            dialog->focusEdit(pair.editId);
            return false;
        }
        if (IsCountOutOfRange(pair, text)) {
            Warn(dialog, NumParametersMessageText());
            return false;
        }
    }
    return true;
}

void Accept(platform::WindowHandle dialog)
{
    if (!FieldsMayBeStored(dialog))
        return;
    for (const SettingEdit& pair : SettingEdits())
        if (!KeepsUnreadableSetting(dialog, pair))
            SaveEditToSetting(dialog, pair.setting.c_str(), pair.editId); // a failed store is not reported
    dialog->endDialog(1);
}

} // namespace

int RunParametersDialog(platform::WindowHandle owner, platform::InstanceHandle instance)
{
    return static_cast<int>(
        platform::DialogBoxParam(instance, resources::ParametersDialog, owner, ParametersDialogProc, 0));
}

std::intptr_t ParametersDialogProc(platform::WindowHandle dialog, std::uint32_t message, platform::WParam wParam,
                                   platform::LParam)
{
    if (message == platform::WM_INITDIALOG) {
        for (const SettingEdit& pair : SettingEdits())
            LoadEditFromSetting(dialog, pair.setting.c_str(), pair.editId);
    } else if (message == platform::WM_COMMAND) {
        const int command = platform::LoWord(wParam);
        if (command == platform::IDOK)
            Accept(dialog);
        else if (command == platform::IDCANCEL)
            dialog->endDialog(0);
    }
    return 0;
}

int LoadEditFromSetting(platform::WindowHandle dialog, const char* setting, int editId)
{
    char buffer[SettingSize];
    if (ReadSetting(setting, buffer, sizeof buffer) == 1) {
        dialog->setItemText(editId, buffer);
        return 1;
    }
    dialog->setItemText(editId, "");
    return 0;
}

int SaveEditToSetting(platform::WindowHandle dialog, const char* setting, int editId)
{
    return WriteSetting(setting, dialog->itemText(editId, SettingSize).c_str());
}

} // namespace settings
