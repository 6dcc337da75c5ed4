// A window of a program without a screen (korvale-decode): its controls live in memory and
// come into being when first touched, posted messages wait in a FIFO until the program's own
// loop takes them, timers are kept for a loop to run, drawing goes nowhere and a message box is answered with OK at
// once (a program that wants its boxes told overrides messageBox). Dialogs built from templates on such windows, and
// the input that drives them, belong to the tests (tests/support).
#pragma once

#include "platform/window/window.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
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

struct HeadlessControl {
    int id = IDC_STATIC;
    Rect rect;        // pixels, in the client area; empty where nothing laid the control out
    std::string text; // Windows-1252, as the program reads it
    bool visible = true;
    bool enabled = true;
    bool fixedPitchFont = false;
    TextColour textColour = TextColour::Standard;
    bool focused = false;      // where the program put the focus: a headless window takes no keys
    bool textSelected = false; // all of the text, since the focus was put there and the text kept
    std::vector<std::string> listItems;
    std::vector<std::string> listTips; // by entry; shorter than listItems where entries have none
    std::string tip;                   // the whole control's
    std::vector<std::pair<std::string, std::intptr_t>> comboItems;
    int selection = CB_ERR;
};

class HeadlessWindow;

// One FIFO of posted messages for one or more windows, as a thread's windows share one queue.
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
    void discard(HeadlessWindow* target);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> entries_;
};

class HeadlessWindow : public Window {
public:
    HeadlessWindow();
    ~HeadlessWindow() override;
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

    // Any thread; false once the window is closed.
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
    // A device context that draws nothing, for every control the window has.
    DeviceContext* getItemDC(int id) override;
    void releaseItemDC(int id, DeviceContext* context) override;
    void setItemFont(int id, FontHandle font) override;
    void setItemTextColour(int id, TextColour colour) override;
    // Kept for the loop that runs the window to deliver (timerPeriod); none runs by itself.
    void setTimer(WParam timerId, std::uint32_t periodMs) override;
    void killTimer(WParam timerId) override;
    int messageBox(std::string_view text, std::string_view caption, std::uint32_t style) override;
    // No modal loop runs such a window: there is nothing to end.
    void endDialog(std::intptr_t result) override;

    // The period of the timer of that ID; none while it is not set.
    std::optional<std::uint32_t> timerPeriod(WParam timerId) const;
    const std::map<WParam, std::uint32_t>& timers() const { return timers_; }

    // The oldest message posted to this window, waiting up to the timeout for one to arrive.
    std::optional<PostedMessage> takeMessage(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));

protected:
    // A window whose posted messages join `queue`, which other windows may share.
    explicit HeadlessWindow(std::shared_ptr<HeadlessMessageQueue> queue);

    // The control an ID addresses: the first of that ID, made now when there is none. A window
    // with a fixed set of controls answers nullptr for an ID it lacks, and every operation on
    // that ID is ignored.
    virtual HeadlessControl* item(int id);
    HeadlessControl* findItem(int id);
    HeadlessControl& addItem(int id);
    const std::deque<HeadlessControl>& items() const { return controls_; }

    const std::shared_ptr<HeadlessMessageQueue>& queue() const { return queue_; }
    // From now on nothing can be posted to the window, and what waits for it is dropped.
    void close();

private:
    std::shared_ptr<HeadlessMessageQueue> queue_;
    std::atomic<bool> closed_{false};
    std::deque<HeadlessControl> controls_;   // a deque: controls stay where they are as others are added
    std::map<WParam, std::uint32_t> timers_; // ID -> period in milliseconds
};

} // namespace platform
