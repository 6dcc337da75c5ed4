// What a test of the window layer asks of a backend beside the Window interface: a window system
// that runs the backend's dialogs and hands each one to the test once it is on the screen, input
// as a user gives it, and what a user sees. One driver per backend (headless, Qt, Win32); the
// conformance suite (tests/platform/window/window_conformance.h) is written once against this.
//
// Everything runs on the main thread, inside the running dialog's loop. Input may be queued
// rather than handled at once, as the system queues a user's input: a test that needs its
// effect waits for it with whenTrue. Texts a user sees are UTF-16; the program's texts stay
// Windows-1252 bytes, read and written through the Window interface.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/text_contrast.h"
#include "platform/window/window.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Something a user sees or does that a backend may not have. A backend that lacks it says why;
// a test that asks for it checks the flag and says what it leaves out.
struct Capability {
    bool shown = true;
    const char* reasonIfNot = ""; // why the backend cannot show it
};

struct WindowCapabilities {
    // A control holds the keyboard focus, and Enter in a focused push button is its command.
    Capability keyboardFocus;
    // Keys typed into an edit become its text.
    Capability typing;
    // Widgets show Unicode: template texts in every script, and texts changed at the widget.
    Capability unicodeWidgets;
    // A drop-down list's text is its selected entry.
    Capability comboTextIsSelection;
    // A closed combo box is as tall as its field; the template gives its dropped height.
    Capability closedComboBoxes;
    // A message box stays open until it is answered, owned by its window, which takes no input
    // meanwhile, and posted messages are dispatched while it is open.
    Capability modalMessageBoxes;
    // The dialog around a control can be read back pixel by pixel.
    Capability dialogSurface;
    // A disabled edit draws its text in the alarm colour it is given, as a label does on every
    // backend.
    Capability alarmColourInDisabledEdits;
    // A control's text and what lies behind it are drawn in colours that can be read back.
    Capability textColours;
    // The close box tells the procedure WM_CLOSE before it becomes IDCANCEL.
    bool closeBoxSendsClose = false;
};

enum class Key { Enter, KeypadEnter, Escape };

// A pixel of a control as drawing left it: the pen's black, the window background a fill
// paints, or anything else.
enum class Shade : std::uint8_t { Ink, Background, Other };

struct DrawnImage {
    Size size;
    std::vector<Shade> shades; // row by row
    Shade at(int x, int y) const
    {
        return shades[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) + static_cast<std::size_t>(x)];
    }
};

struct ShownControl {
    int id = 0;
    Rect rect; // pixels, in the dialog's client area
    std::u16string text;
};

struct ShownMenuItem {
    std::u16string text;
    int commandId = 0;
    bool operator==(const ShownMenuItem&) const = default;
};
struct ShownMenuPopup {
    std::u16string text;
    std::vector<ShownMenuItem> items;
    bool operator==(const ShownMenuPopup&) const = default;
};

struct ShownMessageBox {
    std::u16string text;
    std::u16string caption;
    bool warning = false; // the warning icon
    bool owned = false;   // owned by the window it was asked of
};

// The colour of a control's text as it is drawn now, and the colour behind the text.
struct TextColours {
    Rgb text;
    Rgb background;
};

// A pixel as red as an alarm is drawn, its edges smoothed into the background included.
constexpr bool IsAlarmRed(int red, int green, int blue) { return red >= 0x90 && green <= 0x70 && blue <= 0x70; }

// Each backend's support header names the backend with a type of its own, which gives
//     static constexpr WindowCapabilities Capabilities;
//     static std::unique_ptr<WindowDriver> MakeDriver();
class WindowDriver {
public:
    virtual ~WindowDriver() = default;

    // The window system the test runs its dialogs with.
    virtual WindowSystem& system() = 0;
    // Called with every dialog of system() and its template's ID, once the dialog is on the
    // screen and its loop runs.
    std::function<void(WindowHandle dialog, int templateId)> onShown;
    // The template ID of a dialog of system().
    virtual int templateOf(WindowHandle dialog) = 0;
    // How many dialogs system() has run.
    virtual std::size_t dialogsRun() = 0;
    // Whether the dialog is on the screen.
    virtual bool isOpen(WindowHandle dialog) = 0;

    // Looks at `condition` every few milliseconds from whichever loop runs, and runs `action`
    // once it holds; a condition that never holds fails the test and ends the dialog with -1.
    virtual void whenTrue(WindowHandle dialog, std::function<bool()> condition, std::function<void()> action) = 0;

    // Input, as a user gives it.
    virtual void click(WindowHandle dialog, int buttonId) = 0;
    // To the control with the keyboard focus, else to the dialog.
    virtual void pressKey(WindowHandle dialog, Key key) = 0;
    virtual void clickCloseBox(WindowHandle dialog) = 0;
    // The upper arrow (SB_LINEUP) or the lower one (SB_LINEDOWN).
    virtual void clickScrollArrow(WindowHandle dialog, int id, WParam lineRequest) = 0;
    virtual void chooseListEntry(WindowHandle dialog, int id, int index) = 0;
    virtual void chooseComboEntry(WindowHandle dialog, int id, int index) = 0;
    virtual void chooseMenuItem(WindowHandle dialog, int commandId) = 0;
    // keyboardFocus only.
    virtual void giveFocus(WindowHandle dialog, int id) = 0;
    // typing only: typed at the end of what the edit holds.
    virtual void type(WindowHandle dialog, int id, std::u16string_view text) = 0;

    // What a user sees.
    virtual std::u16string caption(WindowHandle dialog) = 0;
    virtual Size clientSize(WindowHandle dialog) = 0;
    // A template rectangle in the pixels the backend lays the dialog out in.
    virtual Rect dialogUnitsToPixels(WindowHandle dialog, const DialogRect& rect) = 0;
    // The dialog's controls in the template's order.
    virtual std::vector<ShownControl> controls(WindowHandle dialog) = 0;
    virtual std::vector<ShownMenuPopup> menu(WindowHandle dialog) = 0;
    virtual std::u16string shownText(WindowHandle dialog, int id) = 0;
    // unicodeWidgets only: the text changed at the widget, as the system or the user changes it.
    virtual void changeShownText(WindowHandle dialog, int id, std::u16string_view text) = 0;
    virtual bool isEnabled(WindowHandle dialog, int id) = 0;
    // The ID of the control with the keyboard focus, 0 when none of the dialog's has it (without
    // keyboardFocus: the control the program put the focus on).
    virtual int focusedItem(WindowHandle dialog) = 0;
    // The selected part of an edit's text.
    virtual std::u16string selectedText(WindowHandle dialog, int id) = 0;
    virtual bool isShown(WindowHandle dialog, int id) = 0;
    virtual std::vector<std::u16string> listEntries(WindowHandle dialog, int id) = 0;
    virtual int listSelection(WindowHandle dialog, int id) = 0;
    // The tip an entry shows while the pointer rests on it; empty where it shows none.
    virtual std::u16string listEntryTip(WindowHandle dialog, int id, int index) = 0;
    // The tip the control shows wherever the pointer rests on it; empty where it shows none.
    virtual std::u16string itemTip(WindowHandle dialog, int id) = 0;
    virtual std::vector<std::u16string> comboEntries(WindowHandle dialog, int id) = 0;
    // Whether every glyph of the control's text is as wide as the others.
    virtual bool drawsFixedPitch(WindowHandle dialog, int id) = 0;
    virtual bool drawsWithDialogFont(WindowHandle dialog, int id) = 0;
    // Whether the control shows some of its text in red (IsAlarmRed), as the alarm colour draws it.
    virtual bool drawsInAlarmColour(WindowHandle dialog, int id) = 0;
    // textColours only: the colours of the control's text and background as it draws them now.
    virtual TextColours textColours(WindowHandle dialog, int id) = 0;
    // What drawing into the control left on it, over its whole drawing area.
    virtual DrawnImage drawnImage(WindowHandle dialog, int id) = 0;
    // dialogSurface only: a pixel of the client area, in the backend's own colour values.
    virtual std::uint32_t dialogPixel(WindowHandle dialog, int x, int y) = 0;
    virtual std::uint32_t inkColour() = 0;

    // Modal state and ownership.
    virtual bool takesInput(WindowHandle dialog) = 0;
    virtual bool isOwnedBy(WindowHandle dialog, WindowHandle owner) = 0;
    // modalMessageBoxes: `action` runs once the box that `owner` asked for is up.
    virtual void whenMessageBoxShown(WindowHandle owner, std::function<void(const ShownMessageBox&)> action) = 0;
    virtual void answerMessageBox(WindowHandle owner) = 0;
    // Without modalMessageBoxes: the latest box the window was asked for.
    virtual ShownMessageBox lastMessageBox(WindowHandle owner) = 0;

    // The line break of a multi-line edit as it shows it.
    virtual std::u16string shownLineBreak() = 0;
    // Whether a message to a procedure is one of the backend's own notifications that the
    // program does not look at (focus and text changes of controls).
    virtual bool isOwnNotification(std::uint32_t message, WParam wParam) = 0;
};

} // namespace platform
