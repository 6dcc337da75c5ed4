// What the system's windows show and take, read and driven through user32 and gdi32, for the
// tests of the Win32 window backend. Windows are the backend's nativeHandle() and itemHandle()
// values; texts are UTF-16; colours are the system's 0x00BBGGRR values.
#pragma once

#include "platform/window/dialog_template.h"
#include "platform/window/dialog_units.h"

#include "support/window_driver.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace win32probe {

struct ChildWindow {
    void* handle = nullptr;
    int id = 0;
    std::u16string className;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    platform::Rect rect; // in the dialog's client area
    std::u16string text;
};

// The dialog's controls in creation order, which is the template's.
std::vector<ChildWindow> Children(void* dialog);
// The rectangle in pixels of the dialog's own font, by MapDialogRect of its position and of
// its size each on its own, as the dialog manager places controls.
platform::Rect DialogUnitsToPixels(void* dialog, const platform::DialogRect& rect);
platform::Size ClientSize(void* window);
std::u16string WindowText(void* window);
void ReplaceWindowText(void* window, std::u16string_view text);
bool IsShown(void* window);
bool IsEnabled(void* window);
void* OwnerOf(void* window);
void* DialogItem(void* dialog, int id);
int ControlId(void* control);
// The part of an edit's text that is selected.
std::u16string SelectedText(void* edit);

std::vector<platform::ShownMenuPopup> MenuOf(void* window);

std::vector<std::u16string> ListEntries(void* listBox);
int ListSelection(void* listBox);
std::vector<std::u16string> ComboEntries(void* comboBox);
// The text the tooltip of the dialog that covers the list box is given for the entry, with the
// pointer on the middle of the entry; empty when no tooltip covers the list.
std::u16string ListEntryTip(void* dialog, void* listBox, int index);
// The text the tooltip of the dialog that covers the control is given, with the pointer on the
// control's middle; empty when no tooltip covers it.
std::u16string ControlTip(void* dialog, void* control);

// Input as the system queues it for the window.
void PressKey(void* window, platform::Key key);
void PressArrowDown(void* window);
void ClickAt(void* window, int x, int y); // in the window's client area
void ClickButton(void* button);
void ChooseClose(void* window);              // Close on the window menu
void GiveFocus(void* dialog, void* control); // as the Tab key moves it: a push button becomes the default
// The window with the keyboard focus when it is the dialog or one of its controls, else the dialog.
// A dialog that takes input while no window of its thread is active is brought to the front first,
// as a user's click on it does, and the dialog manager gives the focus back to the control that
// had it: Wine on an X server without a window manager gives the foreground to the desktop when
// it learns late that the X focus left one of the program's windows (under load, after a message
// box has gone), and a window of another program may take it.
void* FocusIn(void* dialog);
// The desktop takes the foreground, as Wine gives it when it learns late that the X focus left
// the program's windows; whether a window of the calling thread is the active one.
void GiveTheForegroundToTheDesktop();
bool ThreadHasActiveWindow();
// Characters typed at the end of an edit's text.
void TypeAtEnd(void* edit, std::u16string_view text);
platform::Rect ListItemRect(void* listBox, int index); // in the list box's client area

// The pixels of the window's client area, row by row, as its device context reads them.
std::vector<std::uint32_t> ClientPixels(void* window);
// Paints what the window has pending, at once.
void PaintNow(void* window);
// The same pixels as ClientPixels, copied from the screen in one go (GetPixel asks the display
// for each); black where the window is not shown.
std::vector<std::uint32_t> ClientPixelsCopied(void* window);
std::uint32_t PixelAt(void* window, int x, int y);
std::uint32_t WindowBackgroundColour();
inline constexpr std::uint32_t Black = 0x000000;

// The visible message box that the window owns, or nullptr; its text, and whether it shows the
// system's warning icon.
void* OwnedMessageBox(void* owner);
std::u16string MessageBoxText(void* box);
bool ShowsWarningIcon(void* box);

// The advances, in pixels, of each character in the font the control draws with; empty when
// that font is not a font object (any more).
std::vector<int> GlyphAdvances(void* control, std::u16string_view characters);
bool DrawsWithFontOf(void* control, void* other);

// Looks at `condition` every few milliseconds from a timer of the calling thread, which any of
// its modal loops dispatches, and runs `action` once it holds; `onGiveUp` after `maxLooks`.
void WhenTrue(std::function<bool()> condition, std::function<void()> action, std::function<void()> onGiveUp,
              int maxLooks = 12000);

} // namespace win32probe
