// A window that keeps its controls in memory: for tests, and for front ends without a screen.
// Built from a dialog template it holds that template's controls (laid out with
// DefaultBaseUnits) and ignores operations on IDs the template lacks; built without one, its
// controls come into being when first touched. Posted messages wait in a FIFO shared with the
// dialogs the window owns, as a thread's windows share one message queue: a modal run dispatches
// them all, to each window's procedure, in posting order.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/window.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct PostedMessage {
    std::uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    bool operator==(const PostedMessage&) const = default;
};

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    std::uint32_t style = 0;
};

struct DrawCommand {
    enum class Kind { FillRect, MoveTo, LineTo };
    Kind kind = Kind::MoveTo;
    Rect rect;     // FillRect
    int x = 0;     // MoveTo, LineTo
    int y = 0;
    bool operator==(const DrawCommand&) const = default;
};

enum class Pixel : std::uint8_t { Untouched, Background, Ink };

// A device context that records every call and keeps the pixels they cover, clipped to its size.
class RecordingCanvas : public DeviceContext {
public:
    explicit RecordingCanvas(Size size);

    void fillRect(const Rect& rect, SystemColour colour) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;

    Size size() const { return size_; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    // Untouched outside the canvas.
    Pixel pixel(int x, int y) const;

private:
    Size size_;
    std::vector<Pixel> pixels_;
    std::vector<DrawCommand> commands_;
    int x_ = 0;
    int y_ = 0;
};

struct HeadlessControl {
    int id = IDC_STATIC;
    ControlClass controlClass = ControlClass::Static;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    Rect rect;                 // pixels, in the dialog's client area
    std::string text;          // Windows-1252, as the program reads it
    bool visible = true;
    bool enabled = true;
    bool fixedPitchFont = false;
    std::vector<std::string> listItems;
    std::vector<std::pair<std::string, std::intptr_t>> comboItems;
    int selection = CB_ERR;
    std::optional<RecordingCanvas> canvas; // made by the first getItemDC, at the control's size
};

class HeadlessWindow;

// One FIFO of posted messages for a window and the dialogs it owns.
class HeadlessMessageQueue {
public:
    struct Entry {
        HeadlessWindow* target = nullptr;
        PostedMessage message;
    };

    void post(HeadlessWindow* target, const PostedMessage& message);
    // The oldest entry for `target` (any target when nullptr), waiting up to the timeout;
    // without a timeout, waits until one comes.
    std::optional<Entry> take(HeadlessWindow* target, std::optional<std::chrono::milliseconds> timeout);
    std::size_t pending(const HeadlessWindow* target) const;
    void discard(HeadlessWindow* target);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> entries_;
};

class HeadlessWindow : public Window {
public:
    HeadlessWindow();
    // owner: the window whose message queue this dialog shares (nullptr: a queue of its own).
    HeadlessWindow(const DialogTemplate& dialog, const MenuTemplate* menu, HeadlessWindow* owner,
                   BaseUnits units = DefaultBaseUnits);
    ~HeadlessWindow() override;
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

    // Any thread; false once the window has been destroyed (its run has ended).
    bool post(std::uint32_t message, WParam wParam, LParam lParam) override;

    void setItemText(int id, std::string_view text) override;
    std::string itemText(int id, std::size_t bufferSize) override;
    void showItem(int id, bool visible) override;
    void enableItem(int id, bool enabled) override;
    void appendEditText(int id, std::string_view text) override;
    int listAddString(int id, std::string_view text) override;
    int listCount(int id) override;
    void listSetSelection(int id, int index) override;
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
    int messageBox(std::string_view text, std::string_view caption, std::uint32_t style) override;
    void endDialog(std::intptr_t result) override;

    // The modal loop: sends WM_INITDIALOG (lParam initParam), calls `ready` (tests script their
    // input there), then dispatches posted messages to their windows' procedures until
    // endDialog, sends WM_DESTROY and returns the endDialog result. Waits for messages as long
    // as the dialog is open.
    std::intptr_t run(DialogProc procedure, LParam initParam,
                      const std::function<void(HeadlessWindow&)>& ready = {});
    // Calls the procedure at once, as a sent message; 0 without a procedure.
    std::intptr_t send(std::uint32_t message, WParam wParam, LParam lParam);
    void setProcedure(DialogProc procedure) { procedure_ = procedure; }

    // Input as the dialog manager turns it into messages, posted to the window. None while the
    // window has a modal dialog open, and none for a control that is hidden or disabled.
    void clickButton(int id);                          // WM_COMMAND (id, BN_CLICKED)
    void pressEnter();                                 // WM_COMMAND for the default push button, else IDOK
    void pressEscape();                                // WM_COMMAND IDCANCEL
    void clickCloseBox();                              // WM_COMMAND IDCANCEL
    void chooseMenuItem(int commandId);                // WM_COMMAND (commandId, 0)
    void clickScrollArrow(int id, WParam lineRequest); // WM_VSCROLL request, then SB_ENDSCROLL
    void chooseComboItem(int id, int index);           // selects, then WM_COMMAND (id, CBN_SELCHANGE)

    void setItemSize(int id, Size size);

    // The oldest message posted to this window, waiting up to the timeout for one to arrive.
    std::optional<PostedMessage> takeMessage(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
    std::size_t pendingMessages() const;

    const HeadlessControl& control(int id);
    const std::deque<HeadlessControl>& controls() const { return controls_; }
    const DialogTemplate* dialogTemplate() const { return template_; }
    const std::vector<MessageBoxRecord>& messageBoxes() const { return messageBoxes_; }
    std::optional<std::intptr_t> dialogResult() const { return dialogResult_; }
    bool takesInput() const { return modalChildren_ == 0; }

private:
    HeadlessControl* item(int id);
    bool acceptsInputAt(int id);
    void dispatch(const HeadlessMessageQueue::Entry& entry);

    std::shared_ptr<HeadlessMessageQueue> queue_;
    HeadlessWindow* owner_ = nullptr;
    const DialogTemplate* template_ = nullptr;
    const MenuTemplate* menu_ = nullptr;
    DialogProc procedure_ = nullptr;
    std::atomic<bool> destroyed_{false};
    int modalChildren_ = 0;

    std::deque<HeadlessControl> controls_; // a deque: controls stay where they are as others are added
    std::vector<MessageBoxRecord> messageBoxes_;
    std::optional<std::intptr_t> dialogResult_;
};

// Modal dialogs as headless windows. A dialog shares its owner's message queue when the owner is
// a headless window.
class HeadlessWindowSystem : public WindowSystem {
public:
    struct DialogRun {
        int templateId = 0;
        std::intptr_t result = 0;
    };

    std::intptr_t runModal(const DialogTemplate& dialog, const MenuTemplate* menu, WindowHandle owner,
                           DialogProc procedure, LParam initParam) override;

    // Called with every dialog once it has handled WM_INITDIALOG.
    std::function<void(HeadlessWindow&)> onDialogReady;
    const std::vector<DialogRun>& runs() const { return runs_; }

private:
    std::vector<DialogRun> runs_;
};

} // namespace platform
