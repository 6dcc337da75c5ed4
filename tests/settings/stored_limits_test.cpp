#include "settings/stored_limits.h"

#include "context/decoder_context.h"
#include "settings/parameter_table.h"
#include "settings/settings_store.h"
#include "support/headless_dialog.h"
#include "support/memory_registry.h"
#include "support/service_scopes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using settings::SettingsKey;

namespace {

class StoredLimits : public testing::Test {
protected:
    StoredLimits()
    {
        settings::LoadParameters(*context); // the default table: PA Temp, PA Power, RSSI in use
        context->MainWindowHandle = &window;
    }

    platform::MemoryRegistry store;
    RegistryScope installed{store};
    platform::HeadlessDialog window;
    std::unique_ptr<DecoderContext> context = std::make_unique<DecoderContext>();
};

TEST_F(StoredLimits, AFreshStoreGetsEmptyLimitsAndNoSilenceWritten)
{
    const int before = store.valuesSet();
    const watch::WatchRules rules = settings::LoadWatchRules(*context);
    EXPECT_TRUE(rules.limits.empty());
    EXPECT_EQ(rules.silenceSeconds, 0u);
    EXPECT_EQ(store.valuesSet() - before, 6);
    for (const char* setting :
         {"ParameterLimit1", "ParameterLimit2", "ParameterLimit3", "ParameterLimit4", "ParameterLimit5"})
        EXPECT_EQ(store.value(SettingsKey, setting), "") << setting;
    EXPECT_EQ(store.value(SettingsKey, "SilenceSeconds"), "0");
    EXPECT_TRUE(window.messageBoxes().empty());

    const int written = store.valuesSet();
    settings::LoadWatchRules(*context);
    EXPECT_EQ(store.valuesSet(), written) << "nothing is missing the second time";
}

TEST_F(StoredLimits, EachLimitNamesItsParameterAndOnlyThoseInUseApply)
{
    store.storeValue(SettingsKey, "ParameterLimit1", "<60~2");
    store.storeValue(SettingsKey, "ParameterLimit2", "=4..6");
    store.storeValue(SettingsKey, "ParameterLimit3", ">-110");
    store.storeValue(SettingsKey, "ParameterLimit4", "<1"); // parameter 4 is not in use
    store.storeValue(SettingsKey, "ParameterName2", "A<B=C");
    store.storeValue(SettingsKey, "SilenceSeconds", "600");
    context->MainWindowHandle = nullptr;
    settings::LoadParameters(*context);
    context->MainWindowHandle = &window;

    const watch::WatchRules rules = settings::LoadWatchRules(*context);
    ASSERT_EQ(rules.limits.size(), 3u);
    EXPECT_EQ(rules.limits[0].parameter, "PA Temp");
    EXPECT_EQ(rules.limits[0].healthy, watch::Healthy::Below);
    EXPECT_EQ(rules.limits[0].high, 60.0);
    EXPECT_EQ(rules.limits[0].deadband, 2.0);
    EXPECT_EQ(rules.limits[1].parameter, "A<B=C") << "the table's name whole, signs and all";
    EXPECT_EQ(watch::LimitText(rules.limits[1]), "=4..6");
    EXPECT_EQ(rules.limits[2].parameter, "RSSI");
    EXPECT_EQ(watch::LimitText(rules.limits[2]), ">-110");
    EXPECT_EQ(rules.silenceSeconds, 600u);
    EXPECT_TRUE(window.messageBoxes().empty());
    EXPECT_EQ(store.value(SettingsKey, "ParameterLimit4"), "<1");
}

// A stored text that is no limit, or a silence that is no whole number of seconds, is kept,
// ignored, and told once with what applies instead.
TEST(StoredLimitTexts, WhatIsNotALimitIsToldOnceKeptAndIgnored)
{
    const struct {
        const char* setting;
        const char* stored;
        const char* told; // nullptr: used, not told
    } cases[] = {
        {"ParameterLimit1", "<60", nullptr},
        {"ParameterLimit1", "=-1.5..0.002~0.5", nullptr},
        {"ParameterLimit1", "", nullptr},
        {"ParameterLimit1", "PA Temp<60",
         "\"PA Temp<60\" is not a limit (a limit is <HIGH, >LOW or =LOW..HIGH, with ~DEADBAND after it if wanted): "
         "no limit"},
        {"ParameterLimit1", "<abc", "\"<abc\" is not a limit (the limit \"abc\" is not a number): no limit"},
        {"ParameterLimit1", "<6<7",
         "\"<6<7\" is not a limit (a limit is <HIGH, >LOW or =LOW..HIGH, with ~DEADBAND after it if wanted): "
         "no limit"},
        {"ParameterLimit2", "=6..4",
         "\"=6..4\" is not a limit (the range's low end 6 is not below its high end 4): no limit"},
        {"ParameterLimit3", ">1~-1", "\">1~-1\" is not a limit (the deadband -1 is below 0): no limit"},
        {"SilenceSeconds", "600", nullptr},
        {"SilenceSeconds", "604800", nullptr},
        {"SilenceSeconds", "10 min", "\"10 min\" is not a whole number of seconds from 0 to 604800: 0"},
        {"SilenceSeconds", "-1", "\"-1\" is not a whole number of seconds from 0 to 604800: 0"},
        {"SilenceSeconds", "604801", "\"604801\" is not a whole number of seconds from 0 to 604800: 0"},
        {"SilenceSeconds", "4294967296", "\"4294967296\" is not a whole number of seconds from 0 to 604800: 0"},
        {"SilenceSeconds", "1.5", "\"1.5\" is not a whole number of seconds from 0 to 604800: 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << " = " << c.stored);
        platform::MemoryRegistry fresh;
        RegistryScope scope{fresh};
        platform::HeadlessDialog shown;
        const auto context = std::make_unique<DecoderContext>();
        settings::LoadParameters(*context);
        context->MainWindowHandle = &shown;
        fresh.storeValue(SettingsKey, c.setting, c.stored);
        const watch::WatchRules rules = settings::LoadWatchRules(*context);
        EXPECT_EQ(fresh.value(SettingsKey, c.setting), c.stored) << "kept";
        const bool silence = std::string(c.setting) == "SilenceSeconds";
        if (c.told == nullptr) {
            EXPECT_TRUE(shown.messageBoxes().empty());
            if (silence)
                EXPECT_EQ(std::to_string(rules.silenceSeconds), c.stored);
            else
                EXPECT_EQ(rules.limits.empty() ? "" : watch::LimitText(rules.limits[0]), c.stored);
            continue;
        }
        EXPECT_TRUE(rules.limits.empty()) << "ignored";
        EXPECT_EQ(rules.silenceSeconds, 0u);
        ASSERT_EQ(shown.messageBoxes().size(), 1u);
        EXPECT_EQ(shown.messageBoxes()[0].text,
                  "Could not use the setting " + std::string(c.setting) + " (" + c.told
                      + " applies for this run); the stored text is kept until a new "
                        "value is saved");
        EXPECT_EQ(shown.messageBoxes()[0].style, platform::MB_OK | platform::MB_ICONWARNING);
    }
}

TEST_F(StoredLimits, LimitsThatCannotBeReadAreToldAndNeverWrittenOver)
{
    store.storeValue(SettingsKey, "ParameterLimit2", "<5");
    store.denyReading(SettingsKey, "ParameterLimit2");
    store.denyReading(SettingsKey, "SilenceSeconds");
    const watch::WatchRules rules = settings::LoadWatchRules(*context);
    EXPECT_TRUE(rules.limits.empty());
    EXPECT_EQ(rules.silenceSeconds, 0u);
    EXPECT_EQ(store.value(SettingsKey, "ParameterLimit2"), "<5");
    EXPECT_EQ(store.value(SettingsKey, "SilenceSeconds"), std::nullopt);
    ASSERT_EQ(window.messageBoxes().size(), 1u);
    EXPECT_EQ(window.messageBoxes()[0].text,
              "Could not read the settings ParameterLimit2 (access denied), SilenceSeconds (access denied); their "
              "defaults apply for this run, and the stored values are kept");
}

} // namespace
