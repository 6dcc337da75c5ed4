// The Win32 window backend on the system's own dialogs (under Wine, with an X display): the
// templates as the dialog manager builds them, texts, lists, the menu, input, posted messages,
// message boxes, fonts and drawing.
#include "context/decoder_context.h"
#include "platform/core/text_encoding.h"
#include "platform/window/win32/win32_dialog.h"
#include "platform/window/win32/win32_window_system.h"
#include "resources/resources.h"
#include "ui/about_box.h"
#include "ui/app_instance.h"
#include "ui/spectrum_view.h"

#include "support/win32_window_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform;
using platform::win32::Win32Dialog;
using namespace win32probe;

struct Seen {
    int dialog; // template ID
    std::uint32_t message;
    WParam wParam;
    LParam lParam;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> seen;
// Ends a dialog of the recording procedure with wParam as the result.
constexpr std::uint32_t FinishMessage = WM_USER + 9;
std::function<void(WindowHandle, std::uint32_t, WParam, LParam)> onMessage;

std::intptr_t RecordingProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    seen.push_back({static_cast<Win32Dialog*>(window)->dialogTemplate().id, message, wParam, lParam});
    if (onMessage)
        onMessage(window, message, wParam, lParam);
    if (message == FinishMessage)
        window->endDialog(static_cast<std::intptr_t>(wParam));
    return 0;
}

std::vector<Seen> SeenOf(std::uint32_t message)
{
    std::vector<Seen> matching;
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(matching), [message](const Seen& s) { return s.message == message; });
    return matching;
}

class Win32DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seen.clear();
        onMessage = nullptr;
        instance = Instance{resources::KorvaleResources(), &system};
        KeepAppInstance(&instance);
    }
    void TearDown() override
    {
        KeepAppInstance(nullptr);
        onMessage = nullptr;
    }

    // Runs a dialog of the program's templates with the recording procedure; `inLoop` runs
    // once it is shown.
    std::intptr_t Run(int templateId, std::function<void(Win32Dialog&)> inLoop)
    {
        system.onDialogReady = [inLoop = std::move(inLoop), templateId](Win32Dialog& dialog) {
            if (dialog.dialogTemplate().id == templateId)
                WhenShown(dialog, inLoop);
        };
        return DialogBoxParam(&instance, templateId, nullptr, RecordingProc, 0);
    }

    win32::Win32WindowSystem system;
    Instance instance;
};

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

TEST_F(Win32DialogTest, PostsFromAnotherThreadReachTheMainWindowWhileTheAboutBoxIsOpen)
{
    Win32Dialog* mainWindow = nullptr;
    Win32Dialog* aboutBox = nullptr;
    std::vector<bool> aboutOpenAtKey;
    bool ownedAndModal = false;
    system.onDialogReady = [&](Win32Dialog& dialog) {
        if (dialog.dialogTemplate().id == resources::MainDialog) {
            mainWindow = &dialog;
            dialog.post(WM_COMMAND, resources::AboutCommand, 0);
            return;
        }
        aboutBox = &dialog;
        WhenShown(dialog, [&](Win32Dialog& box) {
            ownedAndModal = OwnerOf(box.nativeHandle()) == mainWindow->nativeHandle() && !IsEnabled(mainWindow->nativeHandle());
            std::thread worker([&] {
                PostMessage(mainWindow, WM_USER, 0, 0);
                for (int key = 0; key < 3; ++key)
                    PostMessage(mainWindow, WM_USER + 1, static_cast<WParam>('1' + key), key);
            });
            worker.join();
        });
    };
    onMessage = [&](WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
        if (message == WM_COMMAND && LoWord(wParam) == resources::AboutCommand) {
            RunAboutBox(window);
            window->endDialog(IDOK);
        }
        if (message == WM_USER + 1) {
            aboutOpenAtKey.push_back(aboutBox != nullptr && IsShown(aboutBox->nativeHandle()));
            if (lParam == 2)
                PressKey(aboutBox->nativeHandle(), Key::Escape);
        }
    };
    EXPECT_EQ(DialogBoxParam(&instance, resources::MainDialog, nullptr, RecordingProc, 0), IDOK);
    EXPECT_TRUE(ownedAndModal);
    EXPECT_EQ(SeenOf(WM_USER), (std::vector<Seen>{{resources::MainDialog, WM_USER, 0, 0}}));
    const std::vector<Seen> keys = SeenOf(WM_USER + 1);
    ASSERT_EQ(keys.size(), 3u);
    for (int key = 0; key < 3; ++key)
        EXPECT_EQ(keys[static_cast<std::size_t>(key)], (Seen{resources::MainDialog, WM_USER + 1, static_cast<WParam>('1' + key), key}));
    EXPECT_EQ(aboutOpenAtKey, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(seen.back(), (Seen{resources::MainDialog, WM_DESTROY, 0, 0}));
    EXPECT_FALSE(mainWindow->post(WM_USER, 0, 0)); // the window is gone
}

TEST_F(Win32DialogTest, EveryProgramMessageTravelsUnderItsOwnNumber)
{
    constexpr std::uint32_t Last = WM_USER + win32::ProgramMessageCount - 1;
    Run(resources::MainDialog, [](Win32Dialog& dialog) {
        EXPECT_TRUE(dialog.post(Last, 7, -7));
        EXPECT_FALSE(dialog.post(Last + 1, 0, 0)); // beyond what the system's application range carries
        dialog.post(FinishMessage, IDOK, 0);
    });
    EXPECT_EQ(SeenOf(Last), (std::vector<Seen>{{resources::MainDialog, Last, 7, -7}}));
    EXPECT_TRUE(SeenOf(Last + 1).empty());
}

TEST_F(Win32DialogTest, ArrowClicksGiveALineRequestThenEndScroll)
{
    Run(resources::MainDialog, [](Win32Dialog& dialog) {
        void* const arrows = dialog.itemHandle(resources::ThresholdScroll);
        const Size size = ClientSize(arrows);
        ClickAt(arrows, size.width / 2, 2);
        ClickAt(arrows, size.width / 2, size.height - 3);
        dialog.post(FinishMessage, IDOK, 0);
    });
    EXPECT_EQ(SeenOf(WM_VSCROLL), (std::vector<Seen>{{resources::MainDialog, WM_VSCROLL, SB_LINEUP, 0},
                                                    {resources::MainDialog, WM_VSCROLL, SB_ENDSCROLL, 0},
                                                    {resources::MainDialog, WM_VSCROLL, SB_LINEDOWN, 0},
                                                    {resources::MainDialog, WM_VSCROLL, SB_ENDSCROLL, 0}}));
}

// The button and menu commands seen (notification code 0), without the controls' other
// notifications (focus, text changes).
std::vector<WParam> CommandsSeen()
{
    std::vector<WParam> commands;
    for (const Seen& s : SeenOf(WM_COMMAND)) {
        if (HiWord(s.wParam) == BN_CLICKED)
            commands.push_back(s.wParam);
    }
    return commands;
}

TEST_F(Win32DialogTest, EnterEscapeAndTheCloseBoxBecomeCommands)
{
    Run(resources::MainDialog, [](Win32Dialog& dialog) {
        void* const window = dialog.nativeHandle();
        GiveFocus(window, dialog.itemHandle(resources::DeviceList));
        PressKey(window, Key::Enter); // no push button has the focus
        PressKey(window, Key::Escape);
        ChooseClose(window);
        WhenTrue([] { return CommandsSeen().size() == 3; },
                 [&dialog] {
                     void* const button = dialog.itemHandle(resources::StartStopButton);
                     GiveFocus(dialog.nativeHandle(), button);
                     PressKey(dialog.nativeHandle(), Key::Enter); // the focused push button's own command
                     ClickButton(button);
                     dialog.post(FinishMessage, 5, 0);
                 },
                 [&dialog] { dialog.endDialog(-1); });
    });
    EXPECT_EQ(CommandsSeen(), (std::vector<WParam>{IDOK, IDCANCEL, IDCANCEL, resources::StartStopButton,
                                                   resources::StartStopButton}));
    EXPECT_EQ(SeenOf(WM_CLOSE).size(), 1u);
    // The dialog manager's own messages from WM_USER on (DM_GETDEFID for Enter) stay its own.
    EXPECT_TRUE(SeenOf(WM_USER).empty());
}

TEST_F(Win32DialogTest, EnterInAFocusedEditIsTheDefaultButtonOfTheParametersDialog)
{
    Run(resources::ParametersDialog, [](Win32Dialog& dialog) {
        const int units = resources::FirstParameterEdit + 3;
        dialog.setItemText(units, "\xB0" "C");
        EXPECT_EQ(WindowText(dialog.itemHandle(units)), u"°C");
        EXPECT_TRUE(IsEnabled(dialog.itemHandle(units)));
        GiveFocus(dialog.nativeHandle(), dialog.itemHandle(units));
        PressKey(dialog.itemHandle(units), Key::Enter);
        PressKey(dialog.itemHandle(units), Key::Escape);
        dialog.post(FinishMessage, 0, 0);
    });
    EXPECT_EQ(CommandsSeen(), (std::vector<WParam>{IDOK, IDCANCEL}));
}

// Every way out of the About box ends it with IDOK.
enum class AboutExit { Enter, Escape, CloseBox, OkButton };

class AboutBoxExits : public Win32DialogTest, public ::testing::WithParamInterface<AboutExit> {};

TEST_P(AboutBoxExits, EndTheBoxWithOk)
{
    const AboutExit exit = GetParam();
    system.onDialogReady = [exit](Win32Dialog& dialog) {
        WhenShown(dialog, [exit](Win32Dialog& box) {
            void* const window = box.nativeHandle();
            switch (exit) {
            case AboutExit::Enter:
                PressKey(window, Key::Enter);
                break;
            case AboutExit::Escape:
                PressKey(window, Key::Escape);
                break;
            case AboutExit::CloseBox:
                ChooseClose(window);
                break;
            case AboutExit::OkButton:
                ClickButton(box.itemHandle(IDOK));
                break;
            }
        });
    };
    EXPECT_EQ(DialogBoxParam(&instance, resources::AboutDialog, nullptr, AboutProc, 0), IDOK);
}

INSTANTIATE_TEST_SUITE_P(Win32Dialog, AboutBoxExits,
                         ::testing::Values(AboutExit::Enter, AboutExit::Escape, AboutExit::CloseBox, AboutExit::OkButton));

TEST_F(Win32DialogTest, MessageBoxesAreOwnedModalAndKeepDispatching)
{
    std::u16string text, caption;
    bool ownerDisabled = false;
    Run(resources::MainDialog, [&](Win32Dialog& dialog) {
        void* const window = dialog.nativeHandle();
        const auto giveUp = [] { ADD_FAILURE() << "the message box did not come up or go on"; };
        WhenTrue([window] { return OwnedMessageBox(window) != nullptr; },
                 [&, window, giveUp] {
                     void* const box = OwnedMessageBox(window);
                     text = MessageBoxText(box);
                     caption = WindowText(box);
                     ownerDisabled = !IsEnabled(window);
                     dialog.post(WM_USER, 0, 0); // dispatched while the box is open
                     WhenTrue([] { return SeenOf(WM_USER).size() == 1; }, [box] { ClickButton(DialogItem(box, IDOK)); }, giveUp);
                 },
                 giveUp);
        EXPECT_EQ(dialog.messageBox("Could not open log file \xB0", "KORVALE", MB_OK | MB_ICONWARNING), IDOK);
        EXPECT_EQ(SeenOf(WM_USER).size(), 1u);
        EXPECT_TRUE(IsEnabled(window));
        dialog.post(FinishMessage, IDOK, 0);
    });
    EXPECT_EQ(text, u"Could not open log file °");
    EXPECT_EQ(caption, u"KORVALE");
    EXPECT_TRUE(ownerDisabled);
}

TEST_F(Win32DialogTest, DrawingGoesIntoTheControlClippedToIt)
{
    Run(resources::MainDialog, [](Win32Dialog& dialog) {
        void* const frame = dialog.itemHandle(resources::SpectrumFrame);
        const Size size = dialog.itemSize(resources::SpectrumFrame);
        EXPECT_EQ(size, ClientSize(frame));
        const Rect where = Children(dialog.nativeHandle())[0].rect; // the frame is the first control
        const std::uint32_t aboveFrame = PixelAt(dialog.nativeHandle(), where.left + 5, where.top - 2);
        DeviceContext* context = dialog.getItemDC(resources::SpectrumFrame);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(dialog.getItemDC(resources::SpectrumFrame), context); // held until released
        context->fillRect({0, 0, size.width, size.height}, SystemColour::WindowBackground);
        context->moveTo(5, size.height);
        context->lineTo(5, -50); // reaches above the frame
        context->moveTo(0, 100);
        context->lineTo(size.width, 100);
        dialog.releaseItemDC(resources::SpectrumFrame, context);
        const std::uint32_t background = WindowBackgroundColour();
        EXPECT_EQ(PixelAt(frame, 5, 0), Black);
        EXPECT_EQ(PixelAt(frame, 5, size.height - 1), Black);
        EXPECT_EQ(PixelAt(frame, size.width - 1, 100), Black);
        EXPECT_EQ(PixelAt(frame, 6, 50), background);
        EXPECT_EQ(PixelAt(frame, 0, 0), background); // the fill covers the frame's own border
        EXPECT_EQ(PixelAt(dialog.nativeHandle(), where.left + 5, where.top - 2), aboveFrame);
        EXPECT_NE(aboveFrame, Black);
        dialog.post(FinishMessage, IDOK, 0);
    });
}

TEST_F(Win32DialogTest, TheSpectrumViewDrawsThroughGdiPixelForPixel)
{
    DecoderContext& context = TheDecoderContext();
    context.ContextLock.create();
    context.analyser.lock.create();
    std::int32_t magnitudes[analysis::BinCount];
    for (std::int32_t k = 0; k < analysis::BinCount; ++k)
        magnitudes[k] = k == 11 ? 20000 : k == 40 ? 7000 : 1 + 40 * k;
    StoreSpectrumSnapshot(context, magnitudes);
    SetDetectionLevel(context, 10000);
    SetRunning(context, 1);
    context.analyser.peak = 20000;
    Run(resources::MainDialog, [&magnitudes](Win32Dialog& dialog) {
        DrawSpectrum(TheDecoderContext(), &dialog);
        const Size size = dialog.itemSize(resources::SpectrumFrame);
        SpectrumGeometry geometry;
        ComputeSpectrumGeometry(magnitudes, 20000, 10000, size.width, size.height, geometry);
        std::vector<bool> ink(static_cast<std::size_t>(size.width * size.height), false);
        const auto at = [&size](int x, int y) { return static_cast<std::size_t>(y * size.width + x); };
        for (std::int32_t k = 0; k < analysis::BinCount; ++k)
            for (int x = geometry.barLeft[k]; x < geometry.barRight[k]; ++x)
                for (int y = std::max(geometry.barTop[k] + 1, 0); y < size.height; ++y)
                    ink[at(x, y)] = true;
        for (int x = 0; x < size.width; ++x)
            ink[at(x, geometry.thresholdY)] = true;
        const std::vector<std::uint32_t> shown = ClientPixels(dialog.itemHandle(resources::SpectrumFrame));
        ASSERT_EQ(shown.size(), ink.size());
        int wrong = 0;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const std::uint32_t expected = ink[at(x, y)] ? Black : WindowBackgroundColour();
                if (shown[at(x, y)] != expected && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " is " << std::hex << shown[at(x, y)];
            }
        }
        EXPECT_EQ(wrong, 0);
        dialog.post(FinishMessage, IDOK, 0);
    });
    SetRunning(context, 0);
    context.analyser.peak = 0;
    context.analyser.lock.destroy();
    context.ContextLock.destroy();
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
