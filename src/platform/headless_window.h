// A window that keeps its controls in memory: for tests, and for front ends without a screen.
// Controls come into being when first touched. Posted messages wait in a FIFO that the owner
// drains on its main thread.
#pragma once

#include "platform/window.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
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

struct HeadlessControl {
    std::string text;
    bool visible = true;
    bool enabled = true;
    std::vector<std::string> listItems;
    std::vector<std::pair<std::string, std::intptr_t>> comboItems;
    int selection = CB_ERR;
};

class HeadlessWindow : public Window {
public:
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
    int messageBox(std::string_view text, std::string_view caption, std::uint32_t style) override;
    void endDialog(std::intptr_t result) override;

    // The oldest posted message, waiting up to the timeout for one to arrive.
    std::optional<PostedMessage> takeMessage(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
    std::size_t pendingMessages() const;

    const HeadlessControl& control(int id) { return controls_[id]; }
    const std::vector<MessageBoxRecord>& messageBoxes() const { return messageBoxes_; }
    std::optional<std::intptr_t> dialogResult() const { return dialogResult_; }

private:
    mutable std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<PostedMessage> queue_;

    std::map<int, HeadlessControl> controls_;
    std::vector<MessageBoxRecord> messageBoxes_;
    std::optional<std::intptr_t> dialogResult_;
};

} // namespace platform
