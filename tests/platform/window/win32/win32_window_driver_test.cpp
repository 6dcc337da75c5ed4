// The Win32 window driver of the conformance suite (support/win32_window_driver.h) where Wine
// differs from a desktop with a window manager: Wine may give the foreground to the desktop
// while a dialog waits for its user, as it does when it learns late, under load, that the X
// focus left one of the program's windows. The driver then reads the dialog's focus as a user
// finds it on coming back to the dialog: on the control that had it.
#include "platform/window/dialog.h"
#include "resources/resources.h"

#include "support/win32_window_driver.h"
#include "support/win32_window_probe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace platform;

std::intptr_t IdleProc(WindowHandle, std::uint32_t, WParam, LParam) { return 0; }

TEST(Win32WindowDriver, AMarkedEditHasTheFocusAgainAfterTheDesktopTookTheForeground)
{
    const std::unique_ptr<WindowDriver> driver = win32::Win32Backend::MakeDriver();
    const Instance instance{resources::KorvaleResources(), &driver->system()};
    const int edit = resources::FirstParameterEdit + 1;
    bool deactivated = false;
    int focused = 0;
    std::u16string selected;
    driver->onShown = [&](WindowHandle dialog, int) {
        dialog->setItemText(edit, "1,5");
        dialog->focusEdit(edit);
        win32probe::GiveTheForegroundToTheDesktop();
        deactivated = !win32probe::ThreadHasActiveWindow();
        focused = driver->focusedItem(dialog);
        selected = driver->selectedText(dialog, edit);
        dialog->endDialog(IDOK);
    };
    EXPECT_EQ(DialogBoxParam(&instance, resources::ParametersDialog, nullptr, IdleProc, 0), IDOK);
    EXPECT_TRUE(deactivated) << "the desktop did not take the foreground from the dialog";
    EXPECT_EQ(focused, edit);
    EXPECT_EQ(selected, u"1,5");
}

} // namespace
