// The Win32 window backend on the system's own dialogs (under Wine, with an X display): the
// templates as the dialog manager builds them, the controls' texts, lists and fonts, the menu.
#include "platform/core/text_encoding.h"
#include "resources/resources.h"

#include "support/win32_window_probe.h"
#include "win32_dialog_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;
using platform::win32::Win32Dialog;
using namespace win32dialogtest;
using namespace win32probe;

// The style bits the system moves elsewhere when it creates a control: a border of edits and
// list boxes becomes a sunken client edge, and the vertical scroll bar of list and combo boxes
// appears only while their entries need it.
struct MovedStyle {
    std::uint32_t dropped = 0;
    std::uint32_t addedExStyle = 0;
};

MovedStyle MovedStyleOf(const ControlTemplate& control)
{
    constexpr std::uint32_t ClientEdge = 0x00000200;
    const std::uint32_t border = control.style & WS_BORDER;
    switch (control.controlClass) {
    case ControlClass::Edit:
        return {border, border != 0 ? ClientEdge : 0};
    case ControlClass::ListBox:
        return {border | WS_VSCROLL, border != 0 ? ClientEdge : 0};
    case ControlClass::ComboBox:
        return {WS_VSCROLL, 0};
    default:
        return {};
    }
}

std::u16string ClassName(ControlClass controlClass)
{
    switch (controlClass) {
    case ControlClass::Static:
        return u"Static";
    case ControlClass::Button:
        return u"Button";
    case ControlClass::Edit:
        return u"Edit";
    case ControlClass::ListBox:
        return u"ListBox";
    case ControlClass::ComboBox:
        return u"ComboBox";
    case ControlClass::ScrollBar:
        return u"ScrollBar";
    }
    return {};
}

class TemplateDialogs : public Win32DialogTest, public ::testing::WithParamInterface<int> {};

TEST_P(TemplateDialogs, HoldTheTemplatesControlsAtTheirDialogUnitPositions)
{
    const DialogTemplate& source = *FindDialogTemplate(resources::KorvaleResources(), GetParam());
    Run(GetParam(), [&source](Win32Dialog& dialog) {
        void* const window = dialog.nativeHandle();
        const Rect area = DialogUnitsToPixels(window, source.rect);
        EXPECT_EQ(ClientSize(window), (Size{area.right - area.left, area.bottom - area.top}));
        EXPECT_EQ(WindowText(window), Utf8ToUtf16(source.caption));
        const std::vector<ChildWindow> children = Children(window);
        ASSERT_EQ(children.size(), source.controls.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            const ChildWindow& child = children[i];
            const ControlTemplate& control = source.controls[i];
            SCOPED_TRACE(testing::Message() << "control " << i << ", ID " << control.id);
            EXPECT_EQ(child.id, control.id);
            EXPECT_EQ(child.className, ClassName(control.controlClass));
            const MovedStyle moved = MovedStyleOf(control);
            const std::uint32_t kept = control.style & ~moved.dropped;
            EXPECT_EQ(child.style & kept, kept);
            EXPECT_EQ(child.exStyle & (control.exStyle | moved.addedExStyle), control.exStyle | moved.addedExStyle);
            const Rect expected = DialogUnitsToPixels(window, control.rect);
            if (control.controlClass == ControlClass::ComboBox) {
                // Closed, a combo box is as tall as its field; the template gives the dropped height.
                EXPECT_EQ(child.rect.left, expected.left);
                EXPECT_EQ(child.rect.top, expected.top);
                EXPECT_EQ(child.rect.right, expected.right);
                EXPECT_LT(child.rect.bottom, expected.bottom);
            } else {
                EXPECT_EQ(child.rect, expected);
            }
            const bool captioned = control.controlClass == ControlClass::Static || control.controlClass == ControlClass::Button;
            EXPECT_EQ(child.text, captioned ? Utf8ToUtf16(control.text) : u"");
        }
        dialog.post(FinishMessage, IDOK, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Win32Dialog, TemplateDialogs,
                         ::testing::Values(resources::MainDialog, resources::AboutDialog, resources::ParametersDialog));

TEST_F(Win32DialogTest, TextsAreWindows1252AtTheProgramsSide)
{
    Run(resources::MainDialog, [](Win32Dialog& dialog) {
        const int units = resources::MainWindowParameterRows[0].unitsLabelId;
        EXPECT_EQ(dialog.itemText(units, 30), "?? 1"); // the template's caption "单位 1" as the program reads it
        dialog.setItemText(units, "\xB0" "C");
        EXPECT_EQ(WindowText(dialog.itemHandle(units)), u"°C");
        EXPECT_EQ(dialog.itemText(units, 30), "\xB0" "C");
        ReplaceWindowText(dialog.itemHandle(units), u"€ 单");
        EXPECT_EQ(dialog.itemText(units, 30), "\x80 ?");
        EXPECT_EQ(dialog.itemText(resources::StartStopButton, 10), "&Start");
        EXPECT_EQ(dialog.itemText(resources::StartStopButton, 4), "&St");
        EXPECT_EQ(dialog.itemText(resources::StartStopButton, 0), "");
        EXPECT_EQ(dialog.itemText(4242, 30), ""); // no such control
        dialog.post(FinishMessage, IDOK, 0);
    });
}

TEST_F(Win32DialogTest, EditsListsAndCombosKeepWhatTheProgramGives)
{
    Run(resources::MainDialog, [](Win32Dialog& dialog) {
        dialog.appendEditText(resources::ActualEdit, "12");
        dialog.appendEditText(resources::ActualEdit, "3A");
        EXPECT_EQ(dialog.itemText(resources::ActualEdit, 100), "123A");
        dialog.setItemText(resources::ActualEdit, "a\r\nb");
        dialog.appendEditText(resources::ActualEdit, "\xB0");
        EXPECT_EQ(WindowText(dialog.itemHandle(resources::ActualEdit)), u"a\r\nb°");
        EXPECT_EQ(dialog.itemText(resources::ActualEdit, 100), "a\r\nb\xB0");
        EXPECT_FALSE(IsEnabled(dialog.itemHandle(resources::ActualEdit)));

        EXPECT_EQ(dialog.comboSelection(resources::DeviceList), CB_ERR);
        for (const char* name : {"USB Audio", "alsa default", "HDA Intel", "zeta", "\xE9t\xE9", "usb audio"})
            dialog.comboSetItemData(resources::DeviceList, dialog.comboAddString(resources::DeviceList, name), name[0]);
        EXPECT_EQ(dialog.comboSelection(resources::DeviceList), CB_ERR);
        // ASCII letters fold to one case, equal names keep their order, other bytes sort by value.
        EXPECT_EQ(ComboEntries(dialog.itemHandle(resources::DeviceList)),
                  (std::vector<std::u16string>{u"alsa default", u"HDA Intel", u"USB Audio", u"usb audio", u"zeta", u"été"}));
        EXPECT_EQ(dialog.comboItemData(resources::DeviceList, 2), 'U');
        EXPECT_EQ(dialog.comboItemData(resources::DeviceList, 3), 'u');
        EXPECT_EQ(dialog.comboItemData(resources::DeviceList, 6), CB_ERR);
        EXPECT_EQ(dialog.comboItemData(resources::DeviceList, -1), CB_ERR);
        dialog.comboSetSelection(resources::DeviceList, 1);
        EXPECT_EQ(dialog.comboSelection(resources::DeviceList), 1);
        EXPECT_EQ(dialog.itemText(resources::DeviceList, 30), "HDA Intel");
        dialog.comboSetSelection(resources::DeviceList, 6);
        EXPECT_EQ(dialog.comboSelection(resources::DeviceList), CB_ERR);

        EXPECT_EQ(dialog.listAddString(resources::HistoryList, "AB 01"), 0);
        EXPECT_EQ(dialog.listAddString(resources::HistoryList, "CD 02"), 1);
        EXPECT_EQ(dialog.listAddString(resources::HistoryList, "AA 00"), 2); // the history is not sorted
        dialog.listSetSelection(resources::HistoryList, 1);
        EXPECT_EQ(ListSelection(dialog.itemHandle(resources::HistoryList)), 1);
        EXPECT_EQ(dialog.listCount(resources::HistoryList), 3);
        EXPECT_EQ(ListEntries(dialog.itemHandle(resources::HistoryList)), (std::vector<std::u16string>{u"AB 01", u"CD 02", u"AA 00"}));
        dialog.listSetSelection(resources::HistoryList, 3);
        EXPECT_EQ(ListSelection(dialog.itemHandle(resources::HistoryList)), -1);

        dialog.enableItem(resources::DeviceList, false);
        EXPECT_FALSE(IsEnabled(dialog.itemHandle(resources::DeviceList)));
        dialog.enableItem(resources::DeviceList, true);
        EXPECT_TRUE(IsEnabled(dialog.itemHandle(resources::DeviceList)));
        const int lastValue = resources::MainWindowParameterRows[4].valueEditId;
        dialog.showItem(lastValue, false);
        EXPECT_FALSE(IsShown(dialog.itemHandle(lastValue)));
        dialog.showItem(lastValue, true);
        EXPECT_TRUE(IsShown(dialog.itemHandle(lastValue)));

        EXPECT_FALSE(dialog.hasItem(4242));
        EXPECT_TRUE(dialog.hasItem(IDC_STATIC));
        EXPECT_EQ(dialog.listAddString(4242, "x"), CB_ERR);
        EXPECT_EQ(dialog.comboAddString(4242, "x"), CB_ERR);
        EXPECT_EQ(dialog.itemSize(4242), (Size{}));
        EXPECT_EQ(dialog.getItemDC(4242), nullptr);
        dialog.post(FinishMessage, IDOK, 0);
    });
    // Programmatic selections notify nothing.
    for (const Seen& s : SeenOf(WM_COMMAND)) {
        EXPECT_NE(s.wParam, MakeWParam(resources::DeviceList, CBN_SELCHANGE));
        EXPECT_NE(s.wParam, MakeWParam(resources::HistoryList, LBN_SELCHANGE));
    }
}

TEST_F(Win32DialogTest, TheMenuIsTheTemplatesAndItsCommandsReachTheProcedure)
{
    std::vector<WParam> posted;
    Run(resources::MainDialog, [&posted](Win32Dialog& dialog) {
        std::vector<MenuPopup> expected;
        for (const MenuPopupTemplate& popup : resources::MainMenuTemplate.popups) {
            MenuPopup& entry = expected.emplace_back(MenuPopup{Utf8ToUtf16(popup.text), {}});
            for (const MenuItemTemplate& item : popup.items)
                entry.items.push_back({Utf8ToUtf16(item.text), item.commandId});
        }
        const std::vector<MenuPopup> menu = MenuOf(dialog.nativeHandle());
        EXPECT_EQ(menu, expected);
        // A chosen item sends its ID with the notification code 0.
        for (const MenuPopup& popup : menu) {
            for (const MenuItem& item : popup.items) {
                posted.push_back(MakeWParam(item.commandId, 0));
                EXPECT_TRUE(dialog.post(WM_COMMAND, posted.back(), 0));
            }
        }
        dialog.post(FinishMessage, IDOK, 0);
    });
    std::vector<WParam> received;
    for (const Seen& s : SeenOf(WM_COMMAND))
        received.push_back(s.wParam);
    EXPECT_EQ(received, posted);
    EXPECT_EQ(received.size(), 3u);
}

TEST_F(Win32DialogTest, TheFixedPitchFontOutlivesTheProgramsHandle)
{
    Run(resources::MainDialog, [](Win32Dialog& dialog) {
        void* const edit = dialog.itemHandle(resources::DecoderWindowEdit);
        FontHandle font = CreateFixedPitchFont();
        ASSERT_NE(font, nullptr);
        EXPECT_NE(font->systemFont, nullptr);
        dialog.setItemFont(resources::DecoderWindowEdit, font);
        DeleteFont(font);
        // What a user sees: every glyph as wide as the others.
        const std::vector<int> advances = GlyphAdvances(edit, u"iW.m 9F0");
        ASSERT_EQ(advances.size(), 8u);
        for (const int advance : advances)
            EXPECT_EQ(advance, advances.back());
        EXPECT_GT(advances.back(), 0);
        EXPECT_FALSE(DrawsWithFontOf(edit, dialog.nativeHandle()));
        dialog.setItemFont(resources::DecoderWindowEdit, nullptr);
        EXPECT_TRUE(DrawsWithFontOf(edit, dialog.nativeHandle()));
        dialog.post(FinishMessage, IDOK, 0);
    });
}

} // namespace
