#include "platform/headless_window.h"

#include <algorithm>

namespace platform {

bool HeadlessWindow::post(std::uint32_t message, WParam wParam, LParam lParam)
{
    {
        std::lock_guard guard(queueMutex_);
        queue_.push_back({message, wParam, lParam});
    }
    queueChanged_.notify_one();
    return true;
}

std::optional<PostedMessage> HeadlessWindow::takeMessage(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(queueMutex_);
    if (!queueChanged_.wait_for(guard, timeout, [this] { return !queue_.empty(); }))
        return std::nullopt;
    PostedMessage message = queue_.front();
    queue_.pop_front();
    return message;
}

std::size_t HeadlessWindow::pendingMessages() const
{
    std::lock_guard guard(queueMutex_);
    return queue_.size();
}

void HeadlessWindow::setItemText(int id, std::string_view text) { controls_[id].text = text; }

std::string HeadlessWindow::itemText(int id, std::size_t bufferSize)
{
    const std::string& text = controls_[id].text;
    return bufferSize == 0 ? std::string() : text.substr(0, std::min(text.size(), bufferSize - 1));
}

void HeadlessWindow::showItem(int id, bool visible) { controls_[id].visible = visible; }
void HeadlessWindow::enableItem(int id, bool enabled) { controls_[id].enabled = enabled; }
void HeadlessWindow::appendEditText(int id, std::string_view text) { controls_[id].text += text; }

int HeadlessWindow::listAddString(int id, std::string_view text)
{
    auto& items = controls_[id].listItems;
    items.emplace_back(text);
    return static_cast<int>(items.size()) - 1;
}

int HeadlessWindow::listCount(int id) { return static_cast<int>(controls_[id].listItems.size()); }
void HeadlessWindow::listSetSelection(int id, int index) { controls_[id].selection = index; }

int HeadlessWindow::comboAddString(int id, std::string_view text)
{
    auto& items = controls_[id].comboItems;
    const auto at = std::upper_bound(items.begin(), items.end(), text,
                                     [](std::string_view value, const auto& item) { return value < item.first; });
    const auto index = at - items.begin();
    items.insert(at, {std::string(text), 0});
    return static_cast<int>(index);
}

void HeadlessWindow::comboSetItemData(int id, int index, std::intptr_t data)
{
    auto& items = controls_[id].comboItems;
    if (index >= 0 && index < static_cast<int>(items.size()))
        items[static_cast<std::size_t>(index)].second = data;
}

std::intptr_t HeadlessWindow::comboItemData(int id, int index)
{
    const auto& items = controls_[id].comboItems;
    if (index < 0 || index >= static_cast<int>(items.size()))
        return CB_ERR;
    return items[static_cast<std::size_t>(index)].second;
}

int HeadlessWindow::comboSelection(int id) { return controls_[id].selection; }

void HeadlessWindow::comboSetSelection(int id, int index)
{
    HeadlessControl& combo = controls_[id];
    combo.selection = index >= 0 && index < static_cast<int>(combo.comboItems.size()) ? index : CB_ERR;
}

int HeadlessWindow::messageBox(std::string_view text, std::string_view caption, std::uint32_t style)
{
    messageBoxes_.push_back({std::string(text), std::string(caption), style});
    return IDOK;
}

void HeadlessWindow::endDialog(std::intptr_t result) { dialogResult_ = result; }

} // namespace platform
