// A dialog built by the system's dialog manager from a template in memory, driven by one of our
// dialog procedures: user32 controls, a menu, message boxes and posted messages; gdi32 drawing.
#pragma once

#include "platform/window/dialog_template.h"
#include "platform/window/win32/control_tips.h"
#include "platform/window/window.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

namespace platform::win32 {

class GdiCanvas;

// The messages from WM_USER on that the program posts travel as the system's application
// messages (WM_APP on), so that they never meet the dialog manager's own messages numbered from
// WM_USER (DM_GETDEFID, DM_SETDEFID, ...); the procedure receives them under their own numbers.
// This many of them exist.
inline constexpr std::uint32_t ProgramMessageCount = 0x4000;

class Win32Dialog final : public Window {
public:
    // owner: the dialog that owns this one (disabled while it runs), or nullptr.
    Win32Dialog(const DialogTemplate& dialog, const MenuTemplate* menu, Win32Dialog* owner, DialogProc procedure);
    ~Win32Dialog() override;
    Win32Dialog(const Win32Dialog&) = delete;
    Win32Dialog& operator=(const Win32Dialog&) = delete;

    // Runs the dialog modally (DialogBoxIndirectParamW): WM_INITDIALOG with initParam, then the
    // dialog manager's loop until endDialog; the endDialog result, or -1 when the dialog cannot
    // be created.
    std::intptr_t run(LParam initParam);

    // Any thread; false before the dialog exists, after WM_DESTROY, and for a message the
    // system cannot carry.
    bool post(std::uint32_t message, WParam wParam, LParam lParam) override;

    void setItemText(int id, std::string_view text) override;
    std::string itemText(int id, std::size_t bufferSize) override;
    void showItem(int id, bool visible) override;
    void enableItem(int id, bool enabled) override;
    void appendEditText(int id, std::string_view text) override;
    void focusEdit(int id) override;
    int listAddString(int id, std::string_view text) override;
    int listCount(int id) override;
    void listSetSelection(int id, int index) override;
    int listSelection(int id) override;
    void listSetItemTip(int id, int index, std::string_view text) override;
    void setItemTip(int id, std::string_view text) override;
    int comboAddString(int id, std::string_view text) override;
    void comboSetItemData(int id, int index, std::intptr_t data) override;
    std::intptr_t comboItemData(int id, int index) override;
    int comboSelection(int id) override;
    void comboSetSelection(int id, int index) override;
    bool hasItem(int id) override;
    Size itemSize(int id) override;
    DeviceContext* getItemDC(int id) override;
    void releaseItemDC(int id, DeviceContext* context) override;
    void setItemFont(int id, FontHandle font) override;
    void setItemTextColour(int id, TextColour colour) override;
    // SetTimer on the dialog: the system's WM_TIMER, handed to the procedure.
    void setTimer(WParam timerId, std::uint32_t periodMs) override;
    void killTimer(WParam timerId) override;
    int messageBox(std::string_view text, std::string_view caption, std::uint32_t style) override;
    void endDialog(std::intptr_t result) override;

    // The dialog's HWND while it exists (nullptr before and after), and a control's.
    void* nativeHandle() const { return window_.load(); }
    void* itemHandle(int id) const;

private:
    friend struct DialogManagerBridge;

    // The system's side: what the dialog manager hands the dialog procedure.
    std::intptr_t handleInitDialog(void* window);
    std::intptr_t handleMessage(std::uint32_t message, WParam wParam, LParam lParam);
    void attachMenu();
    void releaseCanvases();
    const ControlTemplate* controlTemplate(int id) const;
    std::intptr_t sendItem(int id, std::uint32_t message, WParam wParam, LParam lParam) const;
    std::intptr_t colourItemText(std::uint32_t message, void* deviceContext, void* control) const;

    const DialogTemplate& template_;
    const MenuTemplate* menu_;
    Win32Dialog* owner_;
    DialogProc procedure_;
    LParam initParam_ = 0;
    std::atomic<void*> window_{nullptr};
    void* dialogFont_ = nullptr;      // the font the dialog manager gave the controls
    std::map<int, void*> fontCopies_; // control ID -> our own copy of the font it was given
    std::set<int> alarmColoured_;     // control IDs whose text is drawn in the alarm colour
    std::map<int, std::unique_ptr<GdiCanvas>> canvases_;
    ControlTips tips_;
};

} // namespace platform::win32
