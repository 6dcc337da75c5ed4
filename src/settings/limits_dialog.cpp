#include "settings/limits_dialog.h"

#include "context/decoder_context.h"
#include "platform/core/crt.h"
#include "platform/core/number_text.h"
#include "resources/product.h"
#include "resources/resource_ids.h"
#include "settings/setting_names.h"
#include "settings/settings_store.h"
#include "settings/stored_limits.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace settings {

namespace {

const DecoderContext*& ShownTable()
{
    static const DecoderContext* table = nullptr;
    return table;
}

constexpr std::uint32_t MaxSilenceMinutes = MaxSilenceSeconds / 60;

enum class Column { Low = 1, High = 2, Deadband = 3 };

int EditOf(std::int32_t n, Column column)
{
    return resources::FirstLimitControl + 4 * (n - 1) + static_cast<int>(column);
}

int NameLabelOf(std::int32_t n) { return resources::FirstLimitControl + 4 * (n - 1); }

const char* ColumnName(Column column)
{
    return column == Column::Low ? "low limit" : column == Column::High ? "high limit" : "deadband";
}

std::string FieldText(platform::WindowHandle dialog, int editId)
{
    return dialog->itemText(editId, std::numeric_limits<std::size_t>::max());
}

void Warn(platform::WindowHandle dialog, const std::string& text, int editId)
{
    dialog->messageBox(text, resources::MessageCaption, platform::MB_OK | platform::MB_ICONWARNING);
    dialog->focusEdit(editId);
}

void ShowLimit(platform::WindowHandle dialog, std::int32_t n, const std::optional<watch::Limit>& limit)
{
    const bool low = limit && limit->healthy != watch::Healthy::Below;
    const bool high = limit && limit->healthy != watch::Healthy::Above;
    dialog->setItemText(EditOf(n, Column::Low), low ? platform::FormatShortest(limit->low) : "");
    dialog->setItemText(EditOf(n, Column::High), high ? platform::FormatShortest(limit->high) : "");
    dialog->setItemText(EditOf(n, Column::Deadband),
                        limit && limit->deadband > 0.0 ? platform::FormatShortest(limit->deadband) : "");
}

// A stored limit that cannot be read or is none opens as empty fields.
void Fill(platform::WindowHandle dialog, const DecoderContext& table)
{
    for (std::int32_t n = 1; n <= MaxParameters; ++n) {
        const TelemetryParameter& parameter = table.parameters[n - 1];
        dialog->setItemText(NameLabelOf(n), parameter.name);
        char stored[SettingSize];
        std::string error;
        const bool read = ReadSetting(ParameterLimitSetting(n).c_str(), stored, sizeof stored) == 1;
        ShowLimit(dialog, n, read ? ParseStoredLimit(parameter.name, stored, error) : std::nullopt);
        for (const Column column : {Column::Low, Column::High, Column::Deadband})
            dialog->enableItem(EditOf(n, column), n <= table.NumParameters);
    }
    char stored[SettingSize];
    const std::optional<long long> seconds = ReadSetting(SilenceSecondsSetting, stored, sizeof stored) == 1
        ? platform::ParseWholeInteger(stored, 0, MaxSilenceSeconds)
        : std::nullopt;
    dialog->setItemText(resources::SilenceMinutesEdit,
                        seconds ? platform::FormatShortest(static_cast<double>(*seconds) / 60.0) : "");
}

// The number in the field, nothing for an empty one; false, told, when it is not a number.
bool ReadBound(platform::WindowHandle dialog, std::int32_t n, Column column, std::optional<double>& bound)
{
    const std::string text = FieldText(dialog, EditOf(n, column));
    bound = platform::ParseWholeNumber(text);
    if (bound || text.empty())
        return true;
    Warn(dialog,
         "The " + std::string(ColumnName(column)) + " of parameter " + platform::FormatInt(n)
             + " must be a number such as -1.5 or 2e-3, not \"" + text + "\".",
         EditOf(n, column));
    return false;
}

// The row's limit as stored (empty for none), checked as the watch's stored limits are read;
// nothing, told, where the fields make no limit.
std::optional<std::string> RowLimitText(platform::WindowHandle dialog, std::int32_t n, const char* name)
{
    std::optional<double> low;
    std::optional<double> high;
    std::optional<double> deadband;
    if (!ReadBound(dialog, n, Column::Low, low) || !ReadBound(dialog, n, Column::High, high)
        || !ReadBound(dialog, n, Column::Deadband, deadband))
        return std::nullopt;
    const std::string which = "parameter " + platform::FormatInt(n);
    if (!low && !high) {
        if (!deadband)
            return std::string();
        Warn(dialog, "The deadband of " + which + " needs a low or a high limit.", EditOf(n, Column::Deadband));
        return std::nullopt;
    }
    watch::Limit limit;
    limit.healthy = low && high ? watch::Healthy::Inside : low ? watch::Healthy::Above : watch::Healthy::Below;
    limit.low = low.value_or(0.0);
    limit.high = high.value_or(0.0);
    // The bounds are checked before the deadband, so that the message marks the field at fault.
    const std::string bounds = watch::HealthyText(limit);
    std::string error;
    std::optional<watch::Limit> checked = ParseStoredLimit(name, bounds, error);
    Column atFault = Column::Low;
    if (checked && deadband) {
        checked = ParseStoredLimit(name, bounds + "~" + platform::FormatShortest(*deadband), error);
        atFault = Column::Deadband;
    }
    if (!checked) {
        Warn(dialog, "The limits of " + which + " cannot be used: " + error + ".", EditOf(n, atFault));
        return std::nullopt;
    }
    const std::string text = watch::LimitText(*checked);
    if (text.size() >= SettingSize) {
        Warn(dialog,
             "The limit of " + which + " must be at most " + platform::FormatInt(SettingSize - 1)
                 + " characters long as it is stored, not \"" + text + "\".",
             EditOf(n, Column::Low));
        return std::nullopt;
    }
    return text;
}

// Whole seconds; nothing, told, when the field is not a number of minutes the store holds.
std::optional<std::uint32_t> SilenceSeconds(platform::WindowHandle dialog)
{
    const std::string text = FieldText(dialog, resources::SilenceMinutesEdit);
    if (text.empty())
        return 0;
    const std::optional<double> minutes = platform::ParseWholeNumber(text);
    if (minutes && *minutes >= 0.0 && *minutes <= static_cast<double>(MaxSilenceMinutes))
        return static_cast<std::uint32_t>(std::round(*minutes * 60.0));
    Warn(dialog,
         "The silence time must be a number of minutes from 0 to " + std::to_string(MaxSilenceMinutes) + ", not \""
             + text + "\".",
         resources::SilenceMinutesEdit);
    return std::nullopt;
}

void Accept(platform::WindowHandle dialog, const DecoderContext& table)
{
    std::string texts[MaxParameters];
    for (std::int32_t n = 1; n <= table.NumParameters && n <= MaxParameters; ++n) {
        const std::optional<std::string> text = RowLimitText(dialog, n, table.parameters[n - 1].name);
        if (!text)
            return;
        texts[n - 1] = *text;
    }
    const std::optional<std::uint32_t> silence = SilenceSeconds(dialog);
    if (!silence)
        return;
    for (std::int32_t n = 1; n <= table.NumParameters && n <= MaxParameters; ++n)
        WriteSetting(ParameterLimitSetting(n).c_str(), texts[n - 1].c_str()); // a failed store is not reported
    WriteSetting(SilenceSecondsSetting, std::to_string(*silence).c_str());
    dialog->endDialog(1);
}

} // namespace

int RunLimitsDialog(platform::WindowHandle owner, platform::InstanceHandle instance, const DecoderContext& context)
{
    return static_cast<int>(platform::DialogBoxParam(instance, resources::LimitsDialog, owner, LimitsDialogProc,
                                                     reinterpret_cast<platform::LParam>(&context)));
}

std::intptr_t LimitsDialogProc(platform::WindowHandle dialog, std::uint32_t message, platform::WParam wParam,
                               platform::LParam lParam)
{
    if (message == platform::WM_INITDIALOG) {
        ShownTable() = reinterpret_cast<const DecoderContext*>(lParam);
        if (ShownTable() != nullptr)
            Fill(dialog, *ShownTable());
    } else if (message == platform::WM_COMMAND) {
        const int command = platform::LoWord(wParam);
        if (command == platform::IDOK && ShownTable() != nullptr)
            Accept(dialog, *ShownTable());
        else if (command == platform::IDCANCEL)
            dialog->endDialog(0);
    } else if (message == platform::WM_DESTROY) {
        ShownTable() = nullptr;
    }
    return 0;
}

} // namespace settings
