// Windows and their controls as the receiver's window procedures use them: texts by control
// ID, edits, list and combo boxes, drawing into a control, fonts, message boxes, timers, and
// messages posted from any thread. Texts are 8-bit (Windows-1252) bytes; backends convert at their own
// edge.
#pragma once

#include "platform/window/dialog_units.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;

// Message numbers and codes the procedures exchange with the window layer.
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_INITDIALOG = 0x0110;
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
inline constexpr std::uint32_t WM_TIMER = 0x0113; // wParam: the timer's ID
inline constexpr std::uint32_t WM_VSCROLL = 0x0115;
inline constexpr std::uint32_t WM_USER = 0x0400;

// WM_VSCROLL requests (wParam): an arrow click gives SB_LINEUP or SB_LINEDOWN, then SB_ENDSCROLL.
inline constexpr WParam SB_LINEUP = 0;
inline constexpr WParam SB_LINEDOWN = 1;
inline constexpr WParam SB_PAGEUP = 2;
inline constexpr WParam SB_PAGEDOWN = 3;
inline constexpr WParam SB_ENDSCROLL = 8;

// Notification codes in the high word of WM_COMMAND's wParam; menus and buttons send 0.
inline constexpr int BN_CLICKED = 0;
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int CBN_SELCHANGE = 1;

constexpr int LoWord(WParam value) { return static_cast<int>(value & 0xFFFF); }
constexpr int HiWord(WParam value) { return static_cast<int>((value >> 16) & 0xFFFF); }
constexpr WParam MakeWParam(int low, int high)
{
    return (static_cast<WParam>(static_cast<std::uint16_t>(high)) << 16) | static_cast<std::uint16_t>(low);
}

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int CB_ERR = -1;

inline constexpr std::uint32_t MB_OK = 0x00;
inline constexpr std::uint32_t MB_ICONWARNING = 0x30;

enum class SystemColour { WindowBackground };

// The colour a control draws its text in: the system's own, or red for a value in alarm.
enum class TextColour { Standard, Alarm };

// Where a text lies in its box: against the box's left edge or its right edge.
enum class TextAlign { Left, Right };

// Drawing into one control, in its own coordinates, clipped to it. The pen is black and one
// pixel wide.
class DeviceContext {
public:
    virtual ~DeviceContext() = default;
    // Paints the pixels from left to right - 1 and from top to bottom - 1.
    virtual void fillRect(const Rect& rect, SystemColour colour) = 0;
    virtual void moveTo(int x, int y) = 0;
    // Draws from the current position up to, but not including, (x, y), which becomes the
    // current position.
    virtual void lineTo(int x, int y) = 0;
    // Draws a Windows-1252 text on one line in the dialog's font, its line's top at the box's
    // top, against the box's left or right edge, clipped to the box; in the system's text colour
    // made legible on the window background (platform/window/text_contrast.h), leaving the
    // pixels between its glyphs as they were.
    virtual void drawText(const Rect& box, std::string_view text, TextAlign align) = 0;
};

// A font for controls: the system's fixed-pitch face at its default height.
struct Font {
    bool fixedPitch = true;
    void* systemFont = nullptr; // the system's font object where fonts are made by the system (an HFONT)
};
using FontHandle = Font*;

// nullptr when the font cannot be made.
FontHandle CreateFixedPitchFont();
// Harmless for nullptr. Controls keep their look after the font they were given is deleted.
void DeleteFont(FontHandle font);

class Window {
public:
    virtual ~Window() = default;

    // Any thread: queues a message for the window's procedure; messages are delivered on the
    // main thread in the order they were posted. Returns false when the message was not queued.
    virtual bool post(std::uint32_t message, WParam wParam, LParam lParam) = 0;

    // Main thread only.
    virtual void setItemText(int id, std::string_view text) = 0;
    // The control's text, cut to bufferSize - 1 bytes as a buffer of bufferSize bytes holds it.
    virtual std::string itemText(int id, std::size_t bufferSize) = 0;
    virtual void showItem(int id, bool visible) = 0;
    virtual void enableItem(int id, bool enabled) = 0;
    // Appends at the end of an edit's text (the caret of a display-only edit stays there).
    virtual void appendEditText(int id, std::string_view text) = 0;
    // Puts the keyboard focus on an edit with all of its text selected, as a dialog marks a
    // field for the user to correct.
    virtual void focusEdit(int id) = 0;

    // An unsorted list box.
    virtual int listAddString(int id, std::string_view text) = 0;
    virtual int listCount(int id) = 0;
    virtual void listSetSelection(int id, int index) = 0;
    // The selected entry's index; CB_ERR (LB_ERR) while nothing is selected.
    virtual int listSelection(int id) = 0;
    // The tip an entry shows while the pointer rests on it (a tooltip); an empty text shows none.
    virtual void listSetItemTip(int id, int index, std::string_view text) = 0;
    // The tip a control shows wherever the pointer rests on it (a tooltip), as a label whose
    // text is cut shows all of it; an empty text shows none.
    virtual void setItemTip(int id, std::string_view text) = 0;

    // A drop-down list, sorted as list_order.h orders texts: adding returns the index at which
    // the entry was placed, and selects nothing.
    virtual int comboAddString(int id, std::string_view text) = 0;
    virtual void comboSetItemData(int id, int index, std::intptr_t data) = 0;
    // CB_ERR for an index that holds no entry.
    virtual std::intptr_t comboItemData(int id, int index) = 0;
    // CB_ERR while nothing is selected.
    virtual int comboSelection(int id) = 0;
    virtual void comboSetSelection(int id, int index) = 0;

    // Whether the window has a control with this ID (the first of that ID is the one addressed).
    virtual bool hasItem(int id) = 0;
    // The control's outer size in pixels; 0 x 0 for a control that does not exist.
    virtual Size itemSize(int id) = 0;
    // A device context for drawing into the control, owned by the window, until releaseItemDC;
    // nullptr for a control that does not exist.
    virtual DeviceContext* getItemDC(int id) = 0;
    virtual void releaseItemDC(int id, DeviceContext* context) = 0;
    // The control draws its text with the font from now on; nullptr brings the dialog font back.
    virtual void setItemFont(int id, FontHandle font) = 0;
    // The control draws its text in the colour from now on, enabled or disabled, made dark
    // enough to read at least 4.5:1 on its background (platform/window/text_contrast.h), as
    // every text of the windows is. Colour alone never carries a meaning.
    virtual void setItemTextColour(int id, TextColour colour) = 0;

    // A timer of the window: WM_TIMER (wParam timerId, lParam 0) comes to its procedure every
    // periodMs from now on, among its other messages, until killTimer or the window's end;
    // setting a timer of the same ID again starts it afresh with the new period.
    virtual void setTimer(WParam timerId, std::uint32_t periodMs) = 0;
    // No WM_TIMER of that ID comes after this; harmless for a timer that is not set.
    virtual void killTimer(WParam timerId) = 0;

    // A modal message box owned by this window; returns the button pressed (IDOK).
    virtual int messageBox(std::string_view text, std::string_view caption, std::uint32_t style) = 0;
    // Ends the modal loop that runs this window, with the given result.
    virtual void endDialog(std::intptr_t result) = 0;
};

using WindowHandle = Window*;

// A dialog procedure: the window, the message, wParam and lParam. For WM_INITDIALOG the result
// says whether the dialog should put the focus on its first tab-stop control; otherwise it is
// not looked at.
using DialogProc = std::intptr_t (*)(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);

// What a buffer of bufferSize bytes holds of a text: at most bufferSize - 1 bytes and the
// terminating zero.
std::string CutToBuffer(std::string_view text, std::size_t bufferSize);

// Posting to no window fails, as it does for a handle that names none.
bool PostMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);

} // namespace platform
