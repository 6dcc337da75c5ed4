// The Win32 window backend's messages: posted from other threads while modal dialogs and
// message boxes run, and the commands and scroll requests the dialog manager makes of input.
#include "resources/resources.h"
#include "ui/about_box.h"

#include "support/win32_window_probe.h"
#include "win32_dialog_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform;
using platform::win32::Win32Dialog;
using namespace win32dialogtest;
using namespace win32probe;

TEST_F(Win32DialogTest, PostsFromAnotherThreadReachTheMainWindowWhileTheAboutBoxIsOpen)
{
    Win32Dialog* mainWindow = nullptr;
    Win32Dialog* aboutBox = nullptr;
    std::vector<bool> aboutOpenAtKey;
    bool ownedAndModal = false;
    system.onShown = [&](Win32Dialog& dialog, const DialogTemplate& source) {
        if (source.id == resources::MainDialog) {
            mainWindow = &dialog;
            dialog.post(WM_COMMAND, resources::AboutCommand, 0);
            return;
        }
        aboutBox = &dialog;
        ownedAndModal = OwnerOf(dialog.nativeHandle()) == mainWindow->nativeHandle() && !IsEnabled(mainWindow->nativeHandle());
        std::thread worker([&] {
            PostMessage(mainWindow, WM_USER, 0, 0);
            for (int key = 0; key < 3; ++key)
                PostMessage(mainWindow, WM_USER + 1, static_cast<WParam>('1' + key), key);
        });
        worker.join();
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
    system.onShown = [exit](Win32Dialog& box, const DialogTemplate&) {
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

} // namespace
