#include "settings/parameter_table.h"

#include "context/decoder_context.h"
#include "settings/settings_store.h"
#include "support/headless_dialog.h"
#include "support/memory_registry.h"
#include "support/service_scopes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <string>

using settings::SettingsKey;

namespace {

// Every setting and the text written for it on a fresh machine.
const std::map<std::string, std::string> FreshSettings = {
    {"NumParameters", "3"},
    {"ParameterName1", "PA Temp"},
    {"ParameterOffset1", "72.7329"},
    {"ParameterMultiplier1", "-0.31056"},
    {"ParameterUnits1",
     "\xB0"
     "C"},
    {"ParameterName2", "PA Power"},
    {"ParameterOffset2", "-0.69"},
    {"ParameterMultiplier2", "0.02753"},
    {"ParameterUnits2", "W"},
    {"ParameterName3", "RSSI"},
    {"ParameterOffset3", "-143.667"},
    {"ParameterMultiplier3", "0.392157"},
    {"ParameterUnits3", "dBm"},
    {"ParameterName4", "Parameter 4"},
    {"ParameterOffset4", "0"},
    {"ParameterMultiplier4", "1"},
    {"ParameterUnits4", "Units 4"},
    {"ParameterName5", "Parameter 5"},
    {"ParameterOffset5", "0"},
    {"ParameterMultiplier5", "1"},
    {"ParameterUnits5", "Units 5"},
};

struct Row {
    int nameLabel, valueEdit, unitsLabel;
};
constexpr Row Rows[5] = {
    {1019, 1020, 1021}, {1022, 1024, 1023}, {1025, 1027, 1026}, {1028, 1030, 1029}, {1034, 1036, 1035}};

class ParameterTable : public testing::Test {
protected:
    ParameterTable() { context->MainWindowHandle = &window; }

    void expectVisibleRows(int count)
    {
        for (int n = 1; n <= 5; ++n)
            for (const int id : {Rows[n - 1].nameLabel, Rows[n - 1].valueEdit, Rows[n - 1].unitsLabel})
                EXPECT_EQ(window.control(id).visible, n <= count) << "parameter " << n << ", control " << id;
    }

    platform::MemoryRegistry store;
    RegistryScope installed{store};
    platform::HeadlessDialog window;
    std::unique_ptr<DecoderContext> context = std::make_unique<DecoderContext>();
};

TEST_F(ParameterTable, TheFirstRunWritesEveryDefaultAndLabelsTheWindow)
{
    settings::LoadParameters(*context);

    EXPECT_EQ(store.valuesSet(), 21);
    ASSERT_EQ(store.valueCount(SettingsKey), FreshSettings.size());
    for (const auto& [name, text] : FreshSettings)
        EXPECT_EQ(store.value(SettingsKey, name), text) << name;

    EXPECT_EQ(context->NumParameters, 3);
    const char* names[5] = {"PA Temp", "PA Power", "RSSI", "Parameter 4", "Parameter 5"};
    const char* units[5] = {"\xB0"
                            "C",
                            "W", "dBm", "Units 4", "Units 5"};
    for (int n = 1; n <= 5; ++n) {
        const settings::TelemetryParameter& parameter = context->parameters[n - 1];
        EXPECT_EQ(parameter.nameLabelId, Rows[n - 1].nameLabel);
        EXPECT_EQ(parameter.valueEditId, Rows[n - 1].valueEdit);
        EXPECT_EQ(parameter.unitsLabelId, Rows[n - 1].unitsLabel);
        EXPECT_STREQ(parameter.name, names[n - 1]);
        EXPECT_STREQ(parameter.units, units[n - 1]);
        EXPECT_EQ(window.control(Rows[n - 1].nameLabel).text, names[n - 1]);
        EXPECT_EQ(window.control(Rows[n - 1].unitsLabel).text, units[n - 1]);
    }
    const double offsets[5] = {72.73292, -0.69, -143.667, 0, 0};
    const double multipliers[5] = {-0.31056, 0.02753, 0.392157, 1, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(context->parameters[i].offset, offsets[i]) << i;
        EXPECT_EQ(context->parameters[i].multiplier, multipliers[i]) << i;
    }
    expectVisibleRows(3);
}

TEST_F(ParameterTable, TheSecondRunReadsTheStoredTextsAndWritesNothing)
{
    settings::LoadParameters(*context);
    const int written = store.valuesSet();
    settings::LoadParameters(*context);
    EXPECT_EQ(store.valuesSet(), written);
    EXPECT_EQ(context->parameters[0].offset, 72.7329);
    EXPECT_EQ(context->parameters[2].multiplier, 0.392157);
}

TEST_F(ParameterTable, StoredTextsAreUsedAsTheyStand)
{
    store.storeValue(SettingsKey, "ParameterOffset2", "abc");
    store.storeValue(SettingsKey, "ParameterMultiplier2", " -2.5e1x");
    store.storeValue(SettingsKey, "ParameterName3", "");
    store.storeValue(SettingsKey, "ParameterUnits3", std::string(29, 'u'));
    store.storeValue(SettingsKey, "ParameterName4", std::string(30, 'n'));
    settings::LoadParameters(*context);

    EXPECT_EQ(context->parameters[1].offset, 0.0);
    EXPECT_EQ(store.value(SettingsKey, "ParameterOffset2"), "abc") << "a text that is no number stays";
    EXPECT_EQ(context->parameters[1].multiplier, -25.0);
    EXPECT_EQ(store.value(SettingsKey, "ParameterMultiplier2"), " -2.5e1x");
    EXPECT_STREQ(context->parameters[2].name, "");
    EXPECT_EQ(window.control(1025).text, "");
    EXPECT_EQ(store.value(SettingsKey, "ParameterName3"), "") << "an empty name is present, not missing";
    EXPECT_EQ(std::string(context->parameters[2].units), std::string(29, 'u'));
    EXPECT_STREQ(context->parameters[3].name, "Parameter 4");
    EXPECT_EQ(store.value(SettingsKey, "ParameterName4"), "Parameter 4") << "a name too long is replaced";
    EXPECT_EQ(window.control(1028).text, "Parameter 4");
    ASSERT_EQ(window.messageBoxes().size(), 1u);
    EXPECT_EQ(window.messageBoxes()[0].text,
              "Could not use the settings ParameterOffset2 (\"abc\" is not a number: 0 applies for this run), "
              "ParameterMultiplier2 (\" -2.5e1x\" is not a number: -25 applies for this run); the stored texts are "
              "kept until new values are saved");
    EXPECT_EQ(window.messageBoxes()[0].caption, "KORVALE");
    EXPECT_EQ(window.messageBoxes()[0].style, platform::MB_OK | platform::MB_ICONWARNING);
}

// An offset's stored text, read as atof reads it; what is not a number in the C locale's form
// is told with the value that applies, and kept.
TEST(ParameterTableNumbers, AStoredOffsetThatIsNotANumberIsToldOnceAndKept)
{
    const struct {
        const char* stored;
        double used;
        const char* told; // the text and value as told; nullptr: a number, not told
    } cases[] = {
        {"-1.5", -1.5, nullptr},
        {"2e-3", 2e-3, nullptr},
        {"72.7329", 72.7329, nullptr},
        {"1E+004", 1e4, nullptr},
        {"abc", 0.0, "\"abc\" is not a number: 0"},
        {"1,5", 1.0, "\"1,5\" is not a number: 1"},
        {"", 0.0, "\"\" is not a number: 0"},
        {" 1", 1.0, "\" 1\" is not a number: 1"},
        {"1.5abc", 1.5, "\"1.5abc\" is not a number: 1.5"},
        {"1.5\n", 1.5, "\"1.5\\x0A\" is not a number: 1.5"}, // as an editor or echo leaves a file
        {"inf", 0.0, "\"inf\" is not a number: 0"},
        {"2e400", HUGE_VAL, "\"2e400\" is not a number: INF"},
        {"0x10", 0.0, "\"0x10\" is not a number: 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        platform::MemoryRegistry fresh;
        RegistryScope scope{fresh};
        platform::HeadlessDialog shown;
        const auto context = std::make_unique<DecoderContext>();
        context->MainWindowHandle = &shown;
        fresh.storeValue(SettingsKey, "ParameterOffset1", c.stored);
        settings::LoadParameters(*context);
        EXPECT_EQ(context->parameters[0].offset, c.used);
        EXPECT_EQ(fresh.value(SettingsKey, "ParameterOffset1"), c.stored);
        EXPECT_EQ(fresh.valuesSet(), 20) << "the missing settings get their defaults";
        if (c.told == nullptr) {
            EXPECT_TRUE(shown.messageBoxes().empty());
            continue;
        }
        ASSERT_EQ(shown.messageBoxes().size(), 1u);
        EXPECT_EQ(shown.messageBoxes()[0].text,
                  "Could not use the setting ParameterOffset1 (" + std::string(c.told)
                      + " applies for this run); the stored text is kept until a new value is saved");
    }
}

struct StoredCount {
    const char* what;
    std::string stored;
    int used;
    bool told; // as no whole number from 1 to 5
};

std::ostream& operator<<(std::ostream& out, const StoredCount& test) { return out << test.what; }

class StoredCounts : public ParameterTable, public testing::WithParamInterface<StoredCount> {};

// A stored count that is not a whole number from 1 to 5 is told and kept: the table takes what
// atoi reads where that is from 1 to 5, else the default 3.
TEST_P(StoredCounts, ReachTheTableOnlyBetweenOneAndFive)
{
    store.storeValue(SettingsKey, "NumParameters", GetParam().stored);
    settings::LoadParameters(*context);
    EXPECT_EQ(context->NumParameters, GetParam().used);
    EXPECT_EQ(store.value(SettingsKey, "NumParameters"), GetParam().stored);
    expectVisibleRows(GetParam().used);
    if (!GetParam().told) {
        EXPECT_TRUE(window.messageBoxes().empty());
        return;
    }
    ASSERT_EQ(window.messageBoxes().size(), 1u);
    EXPECT_EQ(window.messageBoxes()[0].text,
              "Could not use the setting NumParameters (\"" + GetParam().stored
                  + "\" is not a whole number from 1 to 5: " + std::to_string(GetParam().used)
                  + " applies for this run); the stored text is kept until a new "
                    "value is saved");
}

INSTANTIATE_TEST_SUITE_P(, StoredCounts,
                         testing::Values(StoredCount{"One", "1", 1, false}, StoredCount{"Five", "5", 5, false},
                                         StoredCount{"Signed", "+2", 2, false},
                                         StoredCount{"DigitsThenLetters", " 4 parameters", 4, true},
                                         StoredCount{"Zero", "0", 3, true}, StoredCount{"Six", "6", 3, true},
                                         StoredCount{"Negative", "-2", 3, true},
                                         StoredCount{"Huge", "99999999999", 3, true},
                                         StoredCount{"NoDigits", "abc", 3, true}, StoredCount{"Empty", "", 3, true}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(ParameterTable, ReloadingChangesTheVisibleRows)
{
    store.storeValue(SettingsKey, "NumParameters", "5");
    settings::LoadParameters(*context);
    expectVisibleRows(5);
    store.storeValue(SettingsKey, "NumParameters", "1");
    settings::LoadParameters(*context);
    expectVisibleRows(1);
}

TEST_F(ParameterTable, AStoreThatCannotBeOpenedGivesTheDefaults)
{
    store.setReadOnly(SettingsKey, true);
    settings::LoadParameters(*context);
    EXPECT_EQ(context->NumParameters, 3);
    EXPECT_EQ(context->parameters[0].offset, 72.73292);
    EXPECT_STREQ(context->parameters[0].units,
                 "\xB0"
                 "C");
    EXPECT_EQ(store.valuesSet(), 0);
    expectVisibleRows(3);
}

TEST_F(ParameterTable, AReadOnlyStoreIsStillRead)
{
    store.storeValue(SettingsKey, "NumParameters", "2");
    store.storeValue(SettingsKey, "ParameterName1", "Battery");
    store.setReadOnly(SettingsKey, true);
    settings::LoadParameters(*context);
    EXPECT_EQ(context->NumParameters, 2);
    EXPECT_STREQ(context->parameters[0].name, "Battery");
    EXPECT_EQ(window.control(1019).text, "Battery");
    expectVisibleRows(2);
}

TEST_F(ParameterTable, SettingsThatCannotBeReadAreNeverWrittenOverAndAreToldInOneMessage)
{
    for (const char* setting : {"NumParameters", "ParameterOffset1", "ParameterName2"}) {
        store.storeValue(SettingsKey, setting, "5");
        store.denyReading(SettingsKey, setting);
    }
    settings::LoadParameters(*context);
    EXPECT_EQ(context->NumParameters, 3);
    EXPECT_EQ(context->parameters[0].offset, 72.73292);
    EXPECT_STREQ(context->parameters[1].name, "PA Power");
    EXPECT_EQ(store.valuesSet(), 18) << "only the missing settings are written";
    for (const char* setting : {"NumParameters", "ParameterOffset1", "ParameterName2"})
        EXPECT_EQ(store.value(SettingsKey, setting), "5") << setting;
    ASSERT_EQ(window.messageBoxes().size(), 1u);
    EXPECT_EQ(window.messageBoxes()[0].text,
              "Could not read the settings NumParameters (access denied), ParameterOffset1 (access denied), "
              "ParameterName2 (access denied); their defaults apply for this run, and the stored values are kept");
    EXPECT_EQ(window.messageBoxes()[0].caption, "KORVALE");
    EXPECT_EQ(window.messageBoxes()[0].style, platform::MB_OK | platform::MB_ICONWARNING);

    settings::LoadParameters(*context); // nothing is missing any more; the unreadable ones are told again
    EXPECT_EQ(store.valuesSet(), 18);
    EXPECT_EQ(window.messageBoxes().size(), 2u);
}

TEST_F(ParameterTable, ASettingTooLongForItsBufferIsStillReplacedSilently)
{
    store.storeValue(SettingsKey, "ParameterName1", std::string(30, 'x'));
    settings::LoadParameters(*context);
    EXPECT_EQ(store.value(SettingsKey, "ParameterName1"), "PA Temp");
    EXPECT_TRUE(window.messageBoxes().empty());
}

} // namespace
