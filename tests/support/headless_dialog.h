// Headless windows as the tests drive them. Built from a dialog template, a window holds that
// template's controls (laid out with DefaultBaseUnits) and ignores operations on IDs the
// template lacks; built without one, its controls come into being when first touched. A dialog
// shares its owner's message queue, as a thread's windows share one: a modal run dispatches
// every message to its window's procedure, in posting order. Input comes as the dialog manager
// turns it into messages; the program's timers tick in real time, and a test may fire one at
// once; what is drawn, every message box and the dialog's result are kept for the test to look at.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/headless_window.h"

#include "support/recording_canvas.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    std::uint32_t style = 0;
};

class HeadlessDialog : public HeadlessWindow {
public:
    HeadlessDialog() = default;
    // owner: the window whose message queue this dialog shares (nullptr: a queue of its own).
    HeadlessDialog(const DialogTemplate& dialog, const MenuTemplate* menu, HeadlessDialog* owner,
                   BaseUnits units = DefaultBaseUnits);

    // A RecordingCanvas at the control's size, made anew when the size has changed.
    DeviceContext* getItemDC(int id) override;
    // Kept in messageBoxes(); answered with OK at once.
    int messageBox(std::string_view text, std::string_view caption, std::uint32_t style) override;
    void endDialog(std::intptr_t result) override;

    // The modal loop: sends WM_INITDIALOG (lParam initParam), calls `ready` (tests script their
    // input there), then dispatches posted messages to their windows' procedures, and runs the
    // timers of the dialog and its owners, until endDialog; sends WM_DESTROY, closes the window
    // and returns the endDialog result. Waits for messages as long as the dialog is open.
    std::intptr_t run(DialogProc procedure, LParam initParam, const std::function<void(HeadlessDialog&)>& ready = {});
    // From WM_INITDIALOG until the run ends.
    bool isOpen() const { return open_; }
    // Calls `tick` every few milliseconds from the loop that runs the dialog or one it owns,
    // until it answers false or the dialog's run ends.
    void startTimer(std::function<bool()> tick);
    // The program's timers: their WM_TIMER comes from the loop that runs the dialog or one it
    // owns, each period, as the system's would.
    void setTimer(WParam timerId, std::uint32_t periodMs) override;
    void killTimer(WParam timerId) override;
    // The timer's period has passed now: its WM_TIMER is sent at once, and the next comes a whole
    // period later. False (and nothing sent) for a timer that is not set.
    bool fireTimer(WParam timerId);
    // Calls the procedure at once, as a sent message; 0 without a procedure.
    std::intptr_t send(std::uint32_t message, WParam wParam, LParam lParam);

    // Input as the dialog manager turns it into messages, posted to the window. None while the
    // window has a modal dialog open, and none for a control that is hidden or disabled.
    void clickButton(int id);                          // WM_COMMAND (id, BN_CLICKED)
    void pressEnter();                                 // WM_COMMAND for the default push button, else IDOK
    void pressEscape();                                // WM_COMMAND IDCANCEL
    void clickCloseBox();                              // WM_COMMAND IDCANCEL
    void chooseMenuItem(int commandId);                // WM_COMMAND (commandId, 0)
    void clickScrollArrow(int id, WParam lineRequest); // WM_VSCROLL request, then SB_ENDSCROLL
    void chooseComboItem(int id, int index);           // selects, then WM_COMMAND (id, CBN_SELCHANGE)
    void chooseListItem(int id, int index);            // selects, then WM_COMMAND (id, LBN_SELCHANGE) with LBS_NOTIFY

    void setItemSize(int id, Size size);

    const HeadlessControl& control(int id);
    const std::deque<HeadlessControl>& controls() const { return items(); }
    // What was drawn into the control, nullptr before anything asked for its device context.
    const RecordingCanvas* canvas(int id) const;
    const DialogTemplate* dialogTemplate() const { return template_; }
    const MenuTemplate* menuTemplate() const { return menu_; }
    const HeadlessDialog* owner() const { return owner_; }
    const std::vector<MessageBoxRecord>& messageBoxes() const { return messageBoxes_; }
    std::optional<std::intptr_t> dialogResult() const { return dialogResult_; }
    bool takesInput() const { return modalChildren_ == 0; }

protected:
    HeadlessControl* item(int id) override;

private:
    struct Timer {
        std::function<bool()> tick;
        std::chrono::steady_clock::time_point due;
    };

    bool acceptsInputAt(int id);
    const ControlTemplate* controlTemplate(int id) const;
    // Of this dialog and its owners, which a nested loop runs too.
    std::optional<std::chrono::milliseconds> untilNextTimer() const;
    void runDueTimers();

    HeadlessDialog* owner_ = nullptr;
    const DialogTemplate* template_ = nullptr;
    const MenuTemplate* menu_ = nullptr;
    DialogProc procedure_ = nullptr;
    int modalChildren_ = 0;
    bool open_ = false;
    std::vector<Timer> timers_;
    std::map<WParam, std::chrono::steady_clock::time_point> programTimersDue_;
    std::map<int, RecordingCanvas> canvases_;
    std::vector<MessageBoxRecord> messageBoxes_;
    std::optional<std::intptr_t> dialogResult_;
};

// Modal dialogs as headless dialogs. A dialog shares its owner's message queue when the owner is
// a headless dialog; it is kept, closed, until the system goes, so that a test may still ask it
// about itself.
class HeadlessWindowSystem : public WindowSystem {
public:
    struct DialogRun {
        int templateId = 0;
        std::intptr_t result = 0;
    };

    std::intptr_t runModal(const DialogTemplate& dialog, const MenuTemplate* menu, WindowHandle owner,
                           DialogProc procedure, LParam initParam) override;

    // Called with every dialog once it has handled WM_INITDIALOG.
    std::function<void(HeadlessDialog&)> onDialogReady;
    const std::vector<DialogRun>& runs() const { return runs_; }

private:
    std::vector<std::unique_ptr<HeadlessDialog>> dialogs_;
    std::vector<DialogRun> runs_;
};

} // namespace platform
