#include "settings/parameters_dialog.h"

#include "context/telemetry_parameter.h"
#include "platform/core/crt.h"
#include "resources/product.h"
#include "resources/resource_ids.h"
#include "settings/setting_names.h"
#include "settings/settings_store.h"

#include <string>
#include <vector>

namespace settings {

namespace {

struct SettingEdit {
    std::string setting;
    int editId;
};

// The fixed pairing, in the order used both for filling and for storing: NumParameters, then
// the name, offset, multiplier and units of parameters 1 to 5, in the edits that follow
// FirstParameterEdit one by one.
const std::vector<SettingEdit>& SettingEdits()
{
    static const std::vector<SettingEdit> pairs = [] {
        const std::vector<std::string>& names = AllSettingNames();
        std::vector<SettingEdit> made = {{names[0], resources::NumParametersEdit}};
        for (std::size_t i = 1; i < names.size(); ++i)
            made.push_back({names[i], resources::FirstParameterEdit + static_cast<int>(i - 1)});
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

// A setting that exists but cannot be read showed as an empty field; left empty, the field
// does not replace the stored value.
bool KeepsUnreadableSetting(platform::WindowHandle dialog, const SettingEdit& pair)
{
    if (!dialog->itemText(pair.editId, SettingSize).empty())
        return false;
    char buffer[SettingSize];
    return QuerySetting(pair.setting.c_str(), buffer, sizeof buffer).state == SettingState::Unreadable;
}

void Accept(platform::WindowHandle dialog)
{
    const int count = platform::ParseInt(dialog->itemText(resources::NumParametersEdit, SettingSize));
    if (count < 1 || count > MaxParameters) {
        dialog->messageBox(NumParametersMessageText(), resources::MessageCaption,
                           platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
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
