// Windows and their controls as the receiver's window procedures use them: texts by control
// ID, edits, list and combo boxes, message boxes, and messages posted from any thread. Texts
// are 8-bit (Windows-1252) bytes; backends convert at their own edge.
#pragma once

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
inline constexpr std::uint32_t WM_VSCROLL = 0x0115;
inline constexpr std::uint32_t WM_USER = 0x0400;

inline constexpr WParam SB_LINEUP = 0;
inline constexpr WParam SB_LINEDOWN = 1;
inline constexpr WParam SB_ENDSCROLL = 8;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int CB_ERR = -1;

inline constexpr std::uint32_t MB_OK = 0x00;
inline constexpr std::uint32_t MB_ICONWARNING = 0x30;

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

    // An unsorted list box.
    virtual int listAddString(int id, std::string_view text) = 0;
    virtual int listCount(int id) = 0;
    virtual void listSetSelection(int id, int index) = 0;

    // A sorted drop-down list: adding returns the index at which the entry was placed.
    virtual int comboAddString(int id, std::string_view text) = 0;
    virtual void comboSetItemData(int id, int index, std::intptr_t data) = 0;
    // CB_ERR for an index that holds no entry.
    virtual std::intptr_t comboItemData(int id, int index) = 0;
    // CB_ERR while nothing is selected.
    virtual int comboSelection(int id) = 0;
    virtual void comboSetSelection(int id, int index) = 0;

    // A modal message box owned by this window; returns the button pressed (IDOK).
    virtual int messageBox(std::string_view text, std::string_view caption, std::uint32_t style) = 0;
    // Ends the modal loop that runs this window, with the given result.
    virtual void endDialog(std::intptr_t result) = 0;
};

using WindowHandle = Window*;

// Posting to no window fails, as it does for a handle that names none.
bool PostMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);

} // namespace platform
