#include "settings/settings_store.h"

#include "support/memory_registry.h"
#include "support/service_scopes.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>

using settings::ReadSetting;
using settings::SettingSize;
using settings::SettingsKey;
using settings::WriteSetting;

namespace {

class SettingsStore : public testing::Test {
protected:
    platform::MemoryRegistry store;
    RegistryScope installed{store};
};

TEST_F(SettingsStore, TheFirstReadOnAFreshMachineCreatesTheEmptyKeyAndFindsNothing)
{
    char buffer[SettingSize];
    EXPECT_EQ(ReadSetting("NumParameters", buffer, sizeof buffer), 0);
    EXPECT_TRUE(store.keyExists(SettingsKey));
    EXPECT_TRUE(store.keyExists("Software\\Brellmoor"));
    EXPECT_EQ(store.valueCount(SettingsKey), 0u);
    EXPECT_EQ(store.openKeyCount(), 0u);
}

struct StoredText {
    const char* what;
    std::string stored;
    int result;
};

std::ostream& operator<<(std::ostream& out, const StoredText& test) { return out << test.what; }

class StoredTexts : public SettingsStore, public testing::WithParamInterface<StoredText> {};

TEST_P(StoredTexts, ReadBackWholeOrNotAtAll)
{
    store.storeValue(SettingsKey, "ParameterName1", GetParam().stored);
    char buffer[SettingSize];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(ReadSetting("ParameterName1", buffer, sizeof buffer), GetParam().result);
    if (GetParam().result == 1) {
        EXPECT_EQ(std::string(buffer), GetParam().stored);
    }
    EXPECT_EQ(store.openKeyCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(, StoredTexts,
                         testing::Values(StoredText{"TwentyNineBytes", std::string(29, 'n'), 1},
                                         StoredText{"ThirtyBytes", std::string(30, 'n'), 0}, StoredText{"Empty", "", 1},
                                         StoredText{"DegreeSign",
                                                    "\xB0"
                                                    "C",
                                                    1},
                                         StoredText{"Number", "72.7329", 1}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(SettingsStore, WrittenTextsReadBackAndAnEmptyTextIsPresent)
{
    char buffer[SettingSize];
    EXPECT_EQ(WriteSetting("ParameterUnits1", ""), 1);
    EXPECT_EQ(store.value(SettingsKey, "ParameterUnits1"), "");
    ASSERT_EQ(ReadSetting("ParameterUnits1", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(WriteSetting("ParameterUnits1", "dBm"), 1);
    ASSERT_EQ(ReadSetting("ParameterUnits1", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "dBm");
    EXPECT_EQ(WriteSetting("Bad/Name", "x"), 0);
    EXPECT_EQ(store.openKeyCount(), 0u);
}

TEST_F(SettingsStore, AUserWhoMayOnlyReadStillReadsTheSettings)
{
    store.storeValue(SettingsKey, "NumParameters", "4");
    store.setReadOnly(SettingsKey, true);
    char buffer[SettingSize];
    ASSERT_EQ(ReadSetting("NumParameters", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "4");
    EXPECT_EQ(WriteSetting("NumParameters", "2"), 0);
    EXPECT_EQ(store.value(SettingsKey, "NumParameters"), "4");
    EXPECT_EQ(store.openKeyCount(), 0u);
}

TEST_F(SettingsStore, AKeyThatCannotBeCreatedGivesNothing)
{
    store.setReadOnly(SettingsKey, true);
    char buffer[SettingSize];
    EXPECT_EQ(ReadSetting("NumParameters", buffer, sizeof buffer), 0);
    EXPECT_EQ(WriteSetting("NumParameters", "3"), 0);
    EXPECT_FALSE(store.keyExists(SettingsKey));
    EXPECT_EQ(store.openKeyCount(), 0u);
}

} // namespace
