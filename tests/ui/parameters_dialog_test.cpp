#include "settings/parameters_dialog.h"

#include "resources/resources.h"
#include "settings/settings_store.h"
#include "support/memory_registry.h"

#include "support/headless_dialog.h"
#include "support/service_scopes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;
using resources::FirstParameterEdit;
using resources::NumParametersEdit;

constexpr char Key[] = "Software\\Brellmoor\\KORVALE";

// The settings in the dialog's order, with the edit of each.
const std::vector<std::pair<std::string, int>> Pairs = [] {
    std::vector<std::pair<std::string, int>> pairs = {{"NumParameters", 1038}};
    const char* fields[] = {"ParameterName", "ParameterOffset", "ParameterMultiplier", "ParameterUnits"};
    int edit = 1018;
    for (int n = 1; n <= 5; ++n)
        for (const char* field : fields)
            pairs.emplace_back(field + std::to_string(n), edit++);
    return pairs;
}();

class ParametersDialogTest : public ::testing::Test {
protected:
    void StoreDefaults()
    {
        const char* values[] = {"3",
                                "PA Temp",
                                "72.7329",
                                "-0.31056",
                                "\xB0"
                                "C",
                                "PA Power",
                                "-0.69",
                                "0.02753",
                                "W",
                                "RSSI",
                                "-143.667",
                                "0.392157",
                                "dBm",
                                "Parameter 4",
                                "0",
                                "1",
                                "Units 4",
                                "Parameter 5",
                                "0",
                                "1",
                                "Units 5"};
        for (std::size_t i = 0; i < Pairs.size(); ++i)
            registry.storeValue(Key, Pairs[i].first, values[i]);
    }
    // A dialog filled from the settings.
    void Open() { EXPECT_EQ(settings::ParametersDialogProc(&dialog, WM_INITDIALOG, 0, 0), 0); }
    void Ok() { EXPECT_EQ(settings::ParametersDialogProc(&dialog, WM_COMMAND, IDOK, 0), 0); }

    MemoryRegistry registry;
    RegistryScope scope{registry};
    HeadlessDialog dialog{resources::ParametersDialogTemplate, nullptr, nullptr};
};

TEST_F(ParametersDialogTest, OpensWithTheStoredSettingsInTheirEdits)
{
    StoreDefaults();
    Open();
    EXPECT_EQ(dialog.itemText(NumParametersEdit, 30), "3");
    EXPECT_EQ(dialog.itemText(FirstParameterEdit, 30), "PA Temp");
    EXPECT_EQ(dialog.itemText(FirstParameterEdit + 1, 30), "72.7329");
    EXPECT_EQ(dialog.itemText(FirstParameterEdit + 2, 30), "-0.31056");
    EXPECT_EQ(dialog.itemText(FirstParameterEdit + 3, 30),
              "\xB0"
              "C");
    EXPECT_EQ(dialog.itemText(1037, 30), "Units 5");
    EXPECT_EQ(registry.valuesSet(), 0); // filling stores nothing
}

TEST_F(ParametersDialogTest, MissingOrUnreadableSettingsOpenAsEmptyEdits)
{
    registry.storeValue(Key, "ParameterName1", std::string(30, 'x')); // does not fit 30 bytes with its NUL
    registry.storeValue(Key, "ParameterName2", std::string(29, 'y'));
    for (const auto& [setting, edit] : Pairs)
        dialog.setItemText(edit, "old");
    EXPECT_EQ(settings::LoadEditFromSetting(&dialog, "ParameterName1", FirstParameterEdit), 0);
    EXPECT_EQ(settings::LoadEditFromSetting(&dialog, "ParameterName2", FirstParameterEdit + 4), 1);
    Open();
    for (const auto& [setting, edit] : Pairs)
        EXPECT_EQ(dialog.itemText(edit, 30), setting == "ParameterName2" ? std::string(29, 'y') : "") << setting;
}

TEST_F(ParametersDialogTest, NumbersOutsideOneToFiveAreRefusedWithTheMessage)
{
    StoreDefaults();
    for (const char* typed : {"0", "6", "-1", "+0", "99999999999"}) {
        Open();
        dialog.setItemText(FirstParameterEdit, "Edited");
        dialog.setItemText(NumParametersEdit, typed);
        const int stored = registry.valuesSet();
        Ok();
        EXPECT_FALSE(dialog.dialogResult().has_value()) << typed;
        ASSERT_FALSE(dialog.messageBoxes().empty());
        EXPECT_EQ(dialog.messageBoxes().back().text, "Number of parameters must be between 1 and 5.");
        EXPECT_EQ(dialog.messageBoxes().back().caption, "KORVALE");
        EXPECT_EQ(dialog.messageBoxes().back().style, MB_OK | MB_ICONWARNING);
        EXPECT_EQ(registry.valuesSet(), stored) << typed;
        EXPECT_EQ(dialog.itemText(NumParametersEdit, 30), typed); // no field changes
        EXPECT_FALSE(dialog.control(NumParametersEdit).focused) << "the focus is not moved";
    }
    EXPECT_EQ(registry.value(Key, "ParameterName1"), "PA Temp");
}

// Texts that atoi would have read as a number are not whole numbers: refused naming the text,
// the field marked, nothing stored.
TEST_F(ParametersDialogTest, ACountThatIsNotAWholeNumberIsRefusedNamingTheText)
{
    StoreDefaults();
    for (const char* typed : {"", "abc", "  ", "3abc", " 4", "\t2x", "2.0", "1e0", "000000000000000000000000000003"}) {
        HeadlessDialog fresh(resources::ParametersDialogTemplate, nullptr, nullptr);
        settings::ParametersDialogProc(&fresh, WM_INITDIALOG, 0, 0);
        fresh.setItemText(NumParametersEdit, typed);
        settings::ParametersDialogProc(&fresh, WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(fresh.dialogResult().has_value()) << typed;
        ASSERT_EQ(fresh.messageBoxes().size(), 1u) << typed;
        const std::string expected = std::string(typed).size() < 30
            ? "The number of parameters must be a whole number from 1 to 5, not \"" + std::string(typed) + "\"."
            : "The number of parameters must be at most 29 characters long, not \"" + std::string(typed) + "\".";
        EXPECT_EQ(fresh.messageBoxes()[0].text, expected);
        EXPECT_EQ(fresh.messageBoxes()[0].style, MB_OK | MB_ICONWARNING);
        EXPECT_TRUE(fresh.control(NumParametersEdit).focused) << typed;
        EXPECT_TRUE(fresh.control(NumParametersEdit).textSelected) << typed;
        EXPECT_EQ(registry.valuesSet(), 0) << typed;
    }
}

TEST_F(ParametersDialogTest, OkStoresAllTwentyOneFieldsAsTypedInOrder)
{
    StoreDefaults();
    for (const char* typed : {"5", "1", "+4", "2", "-0003"}) {
        HeadlessDialog fresh(resources::ParametersDialogTemplate, nullptr, nullptr);
        settings::ParametersDialogProc(&fresh, WM_INITDIALOG, 0, 0);
        fresh.setItemText(NumParametersEdit, typed);
        fresh.setItemText(FirstParameterEdit, ""); // a cleared name is stored empty
        fresh.setItemText(FirstParameterEdit + 2, "-3.10E-001");
        const int before = registry.valuesSet();
        settings::ParametersDialogProc(&fresh, WM_COMMAND, IDOK, 0);
        if (std::string(typed) == "-0003") { // a whole number, but not from 1 to 5
            EXPECT_FALSE(fresh.dialogResult().has_value());
            EXPECT_EQ(registry.valuesSet(), before);
            continue;
        }
        EXPECT_EQ(fresh.dialogResult(), std::optional<std::intptr_t>(1)) << typed;
        EXPECT_EQ(registry.valuesSet() - before, 21);
        EXPECT_EQ(registry.value(Key, "NumParameters"), typed);
        EXPECT_EQ(registry.value(Key, "ParameterName1"), "");
        EXPECT_EQ(registry.value(Key, "ParameterMultiplier1"), "-3.10E-001"); // as typed, not converted
        EXPECT_TRUE(fresh.messageBoxes().empty());
    }
    char buffer[settings::SettingSize];
    ASSERT_EQ(settings::ReadSetting("ParameterUnits1", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer,
                 "\xB0"
                 "C");
}

TEST_F(ParametersDialogTest, OkLeavesASettingThatCannotBeReadAsItIsUnlessItsFieldIsFilledIn)
{
    StoreDefaults();
    registry.storeValue(Key, "ParameterOffset1", "70.125");
    registry.denyReading(Key, "ParameterOffset1");
    registry.storeValue(Key, "ParameterOffset2", "1.5");
    registry.denyReading(Key, "ParameterOffset2");
    Open();
    EXPECT_EQ(dialog.itemText(FirstParameterEdit + 1, 30), "");
    dialog.setItemText(FirstParameterEdit + 5, "-0.5"); // the user gives parameter 2 a new offset
    Ok();
    EXPECT_EQ(dialog.dialogResult(), std::optional<std::intptr_t>(1));
    EXPECT_EQ(registry.valuesSet(), 20);
    EXPECT_EQ(registry.value(Key, "ParameterOffset1"), "70.125");
    EXPECT_EQ(registry.value(Key, "ParameterOffset2"), "-0.5");
}

TEST_F(ParametersDialogTest, AFieldLongerThanTwentyNineBytesIsStoredCut)
{
    StoreDefaults();
    Open();
    const std::string longName = "A name far longer than twenty-nine bytes";
    dialog.setItemText(FirstParameterEdit + 16, longName);
    Ok();
    EXPECT_EQ(registry.value(Key, "ParameterName5"), longName.substr(0, 29));
    dialog.setItemText(FirstParameterEdit, longName.substr(0, 29));
    EXPECT_EQ(settings::SaveEditToSetting(&dialog, "ParameterName1", FirstParameterEdit), 1);
    EXPECT_EQ(registry.value(Key, "ParameterName1"), longName.substr(0, 29));
}

TEST_F(ParametersDialogTest, CancelStoresNothing)
{
    StoreDefaults();
    Open();
    dialog.setItemText(FirstParameterEdit, "Edited");
    EXPECT_EQ(settings::ParametersDialogProc(&dialog, WM_COMMAND, IDCANCEL, 0), 0);
    EXPECT_EQ(dialog.dialogResult(), std::optional<std::intptr_t>(0));
    EXPECT_EQ(registry.valuesSet(), 0);
}

TEST_F(ParametersDialogTest, FailedStoresStillEndTheDialogWithOk)
{
    StoreDefaults();
    Open();
    registry.setReadOnly(Key, true);
    Ok();
    EXPECT_EQ(dialog.dialogResult(), std::optional<std::intptr_t>(1));
    EXPECT_EQ(settings::SaveEditToSetting(&dialog, "NumParameters", NumParametersEdit), 0);
}

TEST_F(ParametersDialogTest, RunParametersDialogGivesTheEndCode)
{
    StoreDefaults();
    HeadlessWindowSystem system;
    const Instance instance{resources::KorvaleResources(), &system};
    system.onDialogReady = [](HeadlessDialog& window) { window.pressEscape(); };
    EXPECT_EQ(settings::RunParametersDialog(nullptr, &instance), 0);
    system.onDialogReady = [](HeadlessDialog& window) {
        window.setItemText(NumParametersEdit, "2");
        window.clickButton(IDOK);
    };
    EXPECT_EQ(settings::RunParametersDialog(nullptr, &instance), 1);
    EXPECT_EQ(registry.value(Key, "NumParameters"), "2");
    const Instance empty{ResourceTable{}, &system};
    EXPECT_EQ(settings::RunParametersDialog(nullptr, &empty), -1);
}

} // namespace
