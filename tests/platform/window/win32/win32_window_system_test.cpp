// The Win32 window system as korvale.exe makes it: the templates' texts and menu shown in the
// language given by a translation table (the one made from the Qt build's translation source),
// and the dialog font: the templates' own for English, a face with Chinese characters where the
// system has one for the Chinese originals.
#include "platform/window/dialog.h"
#include "platform/window/win32/win32_dialog.h"
#include "platform/window/win32/win32_window_system.h"
#include "resources/english_texts.h"
#include "resources/resources.h"

#include "support/win32_window_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

// The system's headers last, after every header of ours.
#include <windows.h>

namespace {

using namespace platform;

// What the dialog showed, read from inside its WM_INITDIALOG (its controls and menu are there).
struct Shown {
    std::vector<std::u16string> texts;
    std::vector<ShownMenuPopup> menu;
    std::wstring fontFace;
};
Shown shown;

std::intptr_t ReadingProc(WindowHandle window, std::uint32_t message, WParam, LParam)
{
    if (message != WM_INITDIALOG)
        return 0;
    void* const dialog = static_cast<win32::Win32Dialog*>(window)->nativeHandle();
    for (const win32probe::ChildWindow& child : win32probe::Children(dialog))
        shown.texts.push_back(child.text);
    shown.menu = win32probe::MenuOf(dialog);
    LOGFONTW font{};
    const auto handle = reinterpret_cast<HFONT>(SendMessageW(static_cast<HWND>(dialog), WM_GETFONT, 0, 0));
    if (handle != nullptr && GetObjectW(handle, sizeof font, &font) != 0)
        shown.fontFace = font.lfFaceName;
    window->endDialog(1);
    return 1;
}

bool Has(const std::vector<std::u16string>& texts, const std::u16string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(Win32WindowSystem, ShowsTheTemplatesInTheLanguageOfItsTableWithAFontForTheirCharacters)
{
    const std::wstring chineseFace = [] {
        const std::string face = win32::FirstInstalledFontFace(win32::ChineseFontFaces);
        return std::wstring(face.begin(), face.end()); // the faces' names are ASCII
    }();
    const struct {
        std::span<const TemplateText> translation;
        std::vector<std::u16string> texts;
        std::vector<std::u16string> popups;
        std::u16string firstEntry;
        std::wstring fontFace;
    } cases[] = {
        {resources::EnglishTemplateTexts(),
         {u"Sound card", u"Threshold", u"Spectrum", u"&Start"},
         {u"&File", u"&Tools", u"&Help"},
         u"E&xit",
         L"MS Sans Serif"},
        {{},
         {u"\u58F0\u5361\u8BBE\u5907", u"\u9608\u503C", u"&Start"},
         {u"\u6587\u4EF6(&F)", u"\u5DE5\u5177(&T)", u"\u5E2E\u52A9(&H)"},
         u"\u9000\u51FA(&x)",
         chineseFace.empty() ? L"MS Sans Serif" : chineseFace},
    };
    for (const auto& c : cases) {
        shown = {};
        win32::Win32WindowSystem system(c.translation);
        ASSERT_EQ(system.runModal(resources::MainDialogTemplate, &resources::MainMenuTemplate, nullptr, ReadingProc, 0),
                  1);
        for (const std::u16string& text : c.texts)
            EXPECT_TRUE(Has(shown.texts, text)) << "a control reads the caption";
        ASSERT_EQ(shown.menu.size(), c.popups.size());
        for (std::size_t i = 0; i < c.popups.size(); ++i)
            EXPECT_TRUE(shown.menu[i].text == c.popups[i]) << "popup " << i;
        ASSERT_FALSE(shown.menu[0].items.empty());
        EXPECT_TRUE(shown.menu[0].items[0].text == c.firstEntry);
        EXPECT_EQ(shown.fontFace, c.fontFace);
    }
}

} // namespace
