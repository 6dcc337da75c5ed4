// The window driver (support/window_driver.h) of the Win32 backend: the system's own dialogs,
// under Wine with an X display, driven and read through user32 and gdi32 (support/win32_window_probe.h).
#pragma once

#include "support/win32_test_window_system.h"
#include "support/window_driver.h"

namespace platform::win32 {

class Win32WindowDriver final : public WindowDriver {
public:
    static constexpr WindowCapabilities Capabilities{
        .keyboardFocus = {},
        .typing = {},
        .unicodeWidgets = {},
        .comboTextIsSelection = {},
        .closedComboBoxes = {},
        .modalMessageBoxes = {},
        .dialogSurface = {},
        .closeBoxSendsClose = true, // the dialog manager turns WM_CLOSE into IDCANCEL
    };

    Win32WindowDriver();

    WindowSystem& system() override { return system_; }
    int templateOf(WindowHandle dialog) override;
    std::size_t dialogsRun() override { return system_.dialogsRun(); }
    bool isOpen(WindowHandle dialog) override;
    void whenTrue(WindowHandle dialog, std::function<bool()> condition, std::function<void()> action) override;

    void click(WindowHandle dialog, int buttonId) override;
    void pressKey(WindowHandle dialog, Key key) override;
    void clickCloseBox(WindowHandle dialog) override;
    void clickScrollArrow(WindowHandle dialog, int id, WParam lineRequest) override;
    void chooseListEntry(WindowHandle dialog, int id, int index) override;
    void chooseComboEntry(WindowHandle dialog, int id, int index) override;
    void chooseMenuItem(WindowHandle dialog, int commandId) override;
    void giveFocus(WindowHandle dialog, int id) override;
    void type(WindowHandle dialog, int id, std::u16string_view text) override;

    std::u16string caption(WindowHandle dialog) override;
    Size clientSize(WindowHandle dialog) override;
    Rect dialogUnitsToPixels(WindowHandle dialog, const DialogRect& rect) override;
    std::vector<ShownControl> controls(WindowHandle dialog) override;
    std::vector<ShownMenuPopup> menu(WindowHandle dialog) override;
    std::u16string shownText(WindowHandle dialog, int id) override;
    void changeShownText(WindowHandle dialog, int id, std::u16string_view text) override;
    bool isEnabled(WindowHandle dialog, int id) override;
    bool isShown(WindowHandle dialog, int id) override;
    std::vector<std::u16string> listEntries(WindowHandle dialog, int id) override;
    int listSelection(WindowHandle dialog, int id) override;
    std::vector<std::u16string> comboEntries(WindowHandle dialog, int id) override;
    bool drawsFixedPitch(WindowHandle dialog, int id) override;
    bool drawsWithDialogFont(WindowHandle dialog, int id) override;
    DrawnImage drawnImage(WindowHandle dialog, int id) override;
    std::uint32_t dialogPixel(WindowHandle dialog, int x, int y) override;
    std::uint32_t inkColour() override;

    bool takesInput(WindowHandle dialog) override;
    bool isOwnedBy(WindowHandle dialog, WindowHandle owner) override;
    void whenMessageBoxShown(WindowHandle owner, std::function<void(const ShownMessageBox&)> action) override;
    void answerMessageBox(WindowHandle owner) override;
    ShownMessageBox lastMessageBox(WindowHandle owner) override;

    std::u16string shownLineBreak() override { return u"\r\n"; }
    // The controls' focus and text notifications: WM_COMMAND with a code other than a click's or
    // a selection change's.
    bool isOwnNotification(std::uint32_t message, WParam wParam) override;

private:
    Win32TestWindowSystem system_;
};

} // namespace platform::win32
