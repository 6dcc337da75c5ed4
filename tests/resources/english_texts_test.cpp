// The templates' English as the builds without Qt's translators show it: the table made from
// packaging/translations/korvale_en.ts at build time, applied to the templates. Every Chinese
// text of every template has its English, and translating changes nothing but the texts.
#include "platform/core/text_encoding.h"
#include "platform/window/template_texts.h"
#include "resources/english_texts.h"
#include "resources/resources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace platform;

// No character of the CJK blocks (from U+2E80 on): what the English window shows without a CJK font.
bool HasNoCjk(std::string_view text)
{
    const std::optional<std::u32string> codePoints = Utf8CodePoints(text);
    if (!codePoints)
        return false;
    for (const char32_t c : *codePoints)
        if (c >= 0x2E80)
            return false;
    return true;
}

TEST(EnglishTexts, EveryChineseTextOfTheTemplatesHasItsEnglishAndNothingElseChanges)
{
    const std::span<const TemplateText> english = resources::EnglishTemplateTexts();
    for (const DialogTemplate* original : resources::KorvaleResources().dialogs) {
        const TranslatedDialogTemplate translated(*original, english);
        const DialogTemplate& shown = translated.dialog();
        EXPECT_TRUE(HasNoCjk(shown.caption)) << original->id << ": " << shown.caption;
        EXPECT_STREQ(shown.fontFace, original->fontFace);
        ASSERT_EQ(shown.controls.size(), original->controls.size());
        for (std::size_t i = 0; i < shown.controls.size(); ++i) {
            const ControlTemplate& control = shown.controls[i];
            EXPECT_TRUE(HasNoCjk(control.text)) << original->id << ": " << original->controls[i].text;
            EXPECT_EQ(control.id, original->controls[i].id);
            EXPECT_EQ(control.style, original->controls[i].style);
            EXPECT_EQ(control.rect.width, original->controls[i].rect.width);
            if (HasNoCjk(original->controls[i].text)) {
                EXPECT_STREQ(control.text, original->controls[i].text) << "a text without CJK stays";
            }
        }
    }
    for (const MenuTemplate* original : resources::KorvaleResources().menus) {
        const TranslatedMenuTemplate translated(*original, english);
        ASSERT_EQ(translated.menu().popups.size(), original->popups.size());
        for (std::size_t p = 0; p < original->popups.size(); ++p) {
            const MenuPopupTemplate& popup = translated.menu().popups[p];
            EXPECT_TRUE(HasNoCjk(popup.text)) << popup.text;
            ASSERT_EQ(popup.items.size(), original->popups[p].items.size());
            for (std::size_t i = 0; i < popup.items.size(); ++i) {
                EXPECT_TRUE(HasNoCjk(popup.items[i].text)) << original->popups[p].items[i].text;
                EXPECT_EQ(popup.items[i].commandId, original->popups[p].items[i].commandId);
            }
        }
    }
}

// The source's entries as Qt reads them: the context, XML entities taken out.
TEST(EnglishTexts, AreLookedUpByTheirTemplatesContext)
{
    const std::span<const TemplateText> english = resources::EnglishTemplateTexts();
    const struct {
        const char* context;
        const char* source;
        std::string expected;
    } cases[] = {
        {"dialog 103", "\xE9\x98\x88\xE5\x80\xBC", "Threshold"},              // 阈值
        {"menu 102", "\xE6\x96\x87\xE4\xBB\xB6(&F)", "&File"},                // 文件(&F): &amp; in the source
        {"menu 102", "\xE9\x98\x88\xE5\x80\xBC", "\xE9\x98\x88\xE5\x80\xBC"}, // a text of another template
        {"dialog 103", "&Start", "&Start"},                                   // no entry: as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslatedTemplateText(english, c.context, c.source), c.expected) << c.context;
}

} // namespace
