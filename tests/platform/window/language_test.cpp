#include "platform/window/language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

using platform::ChooseLanguage;
using platform::Language;
using platform::ParseLanguageName;

TEST(Language, OnlyZhAndEnAreLanguageNames)
{
    EXPECT_EQ(ParseLanguageName("zh"), Language::Chinese);
    EXPECT_EQ(ParseLanguageName("en"), Language::English);
    for (const std::string_view other : {"", "ZH", "zh_CN", "english", "de", " en"})
        EXPECT_EQ(ParseLanguageName(other), std::nullopt) << other;
}

TEST(Language, TheChoiceBeatsLanguageWhichBeatsTheLocale)
{
    const struct {
        std::optional<Language> chosen;
        std::string_view languageVariable;
        std::string_view locale;
        Language expected;
    } cases[] = {
        {Language::English, "zh_CN", "zh_CN", Language::English},
        {Language::Chinese, "en", "en_US", Language::Chinese},
        {std::nullopt, "zh_CN:en", "en_US", Language::Chinese},
        {std::nullopt, "en_GB:zh", "zh_CN", Language::English},
        {std::nullopt, "de:fr:zh_TW", "en_US", Language::Chinese}, // the first language there is
        {std::nullopt, "de", "zh_CN", Language::English},          // a language there is not
        {std::nullopt, "::zh", "C", Language::Chinese},
        {std::nullopt, "", "zh_CN", Language::Chinese},
        {std::nullopt, "", "zh_TW.UTF-8", Language::Chinese},
        {std::nullopt, "", "zh-Hans", Language::Chinese},
        {std::nullopt, "", "zh", Language::Chinese},
        {std::nullopt, "", "en_US", Language::English},
        {std::nullopt, "", "de_DE", Language::English},
        {std::nullopt, "", "C", Language::English},
        {std::nullopt, "", "", Language::English},
        {std::nullopt, "", "zha_CN", Language::English}, // Zhuang, not Chinese
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseLanguage(c.chosen, c.languageVariable, c.locale), c.expected)
            << "LANGUAGE=" << c.languageVariable << " locale " << c.locale;
    }
}

} // namespace
