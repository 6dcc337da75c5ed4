#include "settings/limits_dialog.h"

#include "context/decoder_context.h"
#include "resources/resources.h"
#include "settings/parameter_table.h"
#include "settings/settings_store.h"
#include "settings/stored_limits.h"
#include "support/headless_dialog.h"
#include "support/memory_registry.h"
#include "support/service_scopes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace platform;
using resources::FirstLimitControl;
using resources::SilenceMinutesEdit;
using settings::SettingsKey;

int Low(int n) { return FirstLimitControl + 4 * (n - 1) + 1; }
int High(int n) { return Low(n) + 1; }
int Deadband(int n) { return Low(n) + 2; }

class LimitsDialogTest : public ::testing::Test {
protected:
    LimitsDialogTest()
    {
        settings::LoadParameters(*context); // the defaults: PA Temp, PA Power and RSSI in use
        settings::LoadWatchRules(*context); // empty limits and no silence stored
    }
    void Open(HeadlessDialog& shown)
    {
        EXPECT_EQ(settings::LimitsDialogProc(&shown, WM_INITDIALOG, 0, reinterpret_cast<LParam>(context.get())), 0);
    }
    void Ok(HeadlessDialog& shown) { settings::LimitsDialogProc(&shown, WM_COMMAND, IDOK, 0); }

    MemoryRegistry registry;
    RegistryScope scope{registry};
    std::unique_ptr<DecoderContext> context = std::make_unique<DecoderContext>();
};

TEST_F(LimitsDialogTest, OpensWithTheNamesAndTheStoredLimitsInTheirFields)
{
    registry.storeValue(SettingsKey, "ParameterLimit1", "<60~2");
    registry.storeValue(SettingsKey, "ParameterLimit2", "=4..6");
    registry.storeValue(SettingsKey, "ParameterLimit3", ">-110");
    registry.storeValue(SettingsKey, "ParameterLimit4", "not a limit");
    registry.storeValue(SettingsKey, "SilenceSeconds", "90");
    HeadlessDialog shown(resources::LimitsDialogTemplate, nullptr, nullptr);
    const int before = registry.valuesSet();
    Open(shown);
    const char* expected[5][4] = {{"PA Temp", "", "60", "2"},
                                  {"PA Power", "4", "6", ""},
                                  {"RSSI", "-110", "", ""},
                                  {"Parameter 4", "", "", ""},
                                  {"Parameter 5", "", "", ""}};
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(shown.itemText(FirstLimitControl + 4 * (n - 1), 30), expected[n - 1][0]);
        EXPECT_EQ(shown.itemText(Low(n), 30), expected[n - 1][1]);
        EXPECT_EQ(shown.itemText(High(n), 30), expected[n - 1][2]);
        EXPECT_EQ(shown.itemText(Deadband(n), 30), expected[n - 1][3]);
        for (const int edit : {Low(n), High(n), Deadband(n)})
            EXPECT_EQ(shown.control(edit).enabled, n <= 3) << "the rows beyond the count are disabled";
    }
    EXPECT_EQ(shown.itemText(SilenceMinutesEdit, 30), "1.5");
    EXPECT_EQ(registry.valuesSet(), before) << "filling stores nothing";
}

// Fields typed into row 1 (and the silence time), then OK: what is a limit is stored as the
// watch reads it back, the rest is told naming the field, which is marked, and nothing is stored.
TEST_F(LimitsDialogTest, OkStoresWhatIsALimitAndRefusesTheRestNamingTheField)
{
    const struct {
        const char* low;
        const char* high;
        const char* deadband;
        const char* silence;
        const char* storedLimit;   // ParameterLimit1 after OK; nullptr: refused
        const char* storedSilence; // SilenceSeconds after OK
        int marked;                // refused: the field marked
        const char* message;       // refused: the message
    } cases[] = {
        {"", "60", "2", "10", "<60~2", "600", 0, ""},
        {"-110", "", "", "", ">-110", "0", 0, ""},
        {"4", "6", "", "0.5", "=4..6", "30", 0, ""},
        {"4", "6", "0", "", "=4..6", "0", 0, ""},
        {"2e-3", "1E3", "", "", "=0.002..1000", "0", 0, ""},
        {"", "", "", "", "", "0", 0, ""},
        {"abc", "", "", "", nullptr, "", Low(1),
         "The low limit of parameter 1 must be a number such as -1.5 or 2e-3, not \"abc\"."},
        {"", "1,5", "", "", nullptr, "", High(1),
         "The high limit of parameter 1 must be a number such as -1.5 or 2e-3, not \"1,5\"."},
        {"", "60", "inf", "", nullptr, "", Deadband(1),
         "The deadband of parameter 1 must be a number such as -1.5 or 2e-3, not \"inf\"."},
        {"", "", "2", "", nullptr, "", Deadband(1), "The deadband of parameter 1 needs a low or a high limit."},
        {"6", "4", "", "", nullptr, "", Low(1),
         "The limits of parameter 1 cannot be used: the range's low end 6 is not below its high end 4."},
        {"4", "4", "", "", nullptr, "", Low(1),
         "The limits of parameter 1 cannot be used: the range's low end 4 is not below its high end 4."},
        {"", "60", "-1", "", nullptr, "", Deadband(1),
         "The limits of parameter 1 cannot be used: the deadband -1 is below 0."},
        {"4", "6", "1.5", "", nullptr, "", Deadband(1),
         "The limits of parameter 1 cannot be used: the deadband 1.5 leaves nothing of the range to clear in."},
        {"0.1234567890123", "0.2234567890123", "", "", nullptr, "", Low(1),
         "The limit of parameter 1 must be at most 29 characters long as it is stored, not "
         "\"=0.1234567890123..0.2234567890123\"."},
        {"", "60", "", "ten", nullptr, "", SilenceMinutesEdit,
         "The silence time must be a number of minutes from 0 to 10080, not \"ten\"."},
        {"", "60", "", "-1", nullptr, "", SilenceMinutesEdit,
         "The silence time must be a number of minutes from 0 to 10080, not \"-1\"."},
        {"", "60", "", "10081", nullptr, "", SilenceMinutesEdit,
         "The silence time must be a number of minutes from 0 to 10080, not \"10081\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "low \"" << c.low << "\", high \"" << c.high << "\", deadband \""
                                        << c.deadband << "\", silence \"" << c.silence << "\"");
        registry.storeValue(SettingsKey, "ParameterLimit1", "<99");
        registry.storeValue(SettingsKey, "ParameterLimit4", "<1");
        HeadlessDialog shown(resources::LimitsDialogTemplate, nullptr, nullptr);
        Open(shown);
        shown.setItemText(Low(1), c.low);
        shown.setItemText(High(1), c.high);
        shown.setItemText(Deadband(1), c.deadband);
        shown.setItemText(SilenceMinutesEdit, c.silence);
        const int before = registry.valuesSet();
        Ok(shown);
        if (c.storedLimit != nullptr) {
            EXPECT_EQ(shown.dialogResult(), std::optional<std::intptr_t>(1));
            EXPECT_TRUE(shown.messageBoxes().empty());
            EXPECT_EQ(registry.value(SettingsKey, "ParameterLimit1"), c.storedLimit);
            EXPECT_EQ(registry.value(SettingsKey, "ParameterLimit2"), "");
            EXPECT_EQ(registry.value(SettingsKey, "ParameterLimit4"), "<1") << "a row not in use is kept";
            EXPECT_EQ(registry.value(SettingsKey, "SilenceSeconds"), c.storedSilence);
            EXPECT_EQ(registry.valuesSet() - before, 4) << "three limits and the silence";
            const watch::WatchRules rules = settings::LoadWatchRules(*context);
            EXPECT_EQ(rules.limits.empty() ? "" : watch::LimitText(rules.limits[0]), c.storedLimit);
            continue;
        }
        EXPECT_FALSE(shown.dialogResult().has_value());
        ASSERT_EQ(shown.messageBoxes().size(), 1u);
        EXPECT_EQ(shown.messageBoxes()[0].text, c.message);
        EXPECT_EQ(shown.messageBoxes()[0].caption, "KORVALE");
        EXPECT_EQ(shown.messageBoxes()[0].style, MB_OK | MB_ICONWARNING);
        EXPECT_TRUE(shown.control(c.marked).focused);
        EXPECT_TRUE(shown.control(c.marked).textSelected);
        EXPECT_EQ(registry.valuesSet(), before) << "nothing is stored";
    }
}

TEST_F(LimitsDialogTest, CancelStoresNothing)
{
    HeadlessDialog shown(resources::LimitsDialogTemplate, nullptr, nullptr);
    Open(shown);
    shown.setItemText(High(1), "60");
    const int before = registry.valuesSet();
    settings::LimitsDialogProc(&shown, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(shown.dialogResult(), std::optional<std::intptr_t>(0));
    EXPECT_EQ(registry.valuesSet(), before);
    EXPECT_EQ(registry.value(SettingsKey, "ParameterLimit1"), "");
}

} // namespace
