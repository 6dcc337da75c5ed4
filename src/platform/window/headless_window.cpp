#include "platform/window/headless_window.h"

#include "platform/window/list_order.h"

#include <algorithm>

namespace platform {

namespace {

// Where the drawing of a window without a screen goes.
class NoDrawing final : public DeviceContext {
public:
    void fillRect(const Rect&, SystemColour) override {}
    void moveTo(int, int) override {}
    void lineTo(int, int) override {}
    void drawText(const Rect&, std::string_view, TextAlign) override {}
};

} // namespace

void HeadlessMessageQueue::post(HeadlessWindow* target, const PostedMessage& message)
{
    {
        std::lock_guard guard(mutex_);
        entries_.push_back({target, message});
    }
    changed_.notify_all();
}

std::optional<HeadlessMessageQueue::Entry> HeadlessMessageQueue::take(HeadlessWindow* target,
                                                                      std::optional<std::chrono::milliseconds> timeout)
{
    const auto matches = [target](const Entry& entry) { return target == nullptr || entry.target == target; };
    const auto found = [&] { return std::find_if(entries_.begin(), entries_.end(), matches) != entries_.end(); };
    std::unique_lock guard(mutex_);
    if (timeout) {
        // A look that may not wait does not sleep: the thread keeps its processor.
        if (!found() && (timeout->count() <= 0 || !changed_.wait_for(guard, *timeout, found)))
            return std::nullopt;
    } else {
        changed_.wait(guard, found);
    }
    const auto at = std::find_if(entries_.begin(), entries_.end(), matches);
    Entry entry = *at;
    entries_.erase(at);
    return entry;
}

void HeadlessMessageQueue::discard(HeadlessWindow* target)
{
    std::lock_guard guard(mutex_);
    std::erase_if(entries_, [target](const Entry& entry) { return entry.target == target; });
}

HeadlessWindow::HeadlessWindow() : HeadlessWindow(std::make_shared<HeadlessMessageQueue>()) {}

HeadlessWindow::HeadlessWindow(std::shared_ptr<HeadlessMessageQueue> queue) : queue_(std::move(queue)) {}

HeadlessWindow::~HeadlessWindow() { close(); }

void HeadlessWindow::close()
{
    closed_ = true;
    queue_->discard(this);
}

HeadlessControl* HeadlessWindow::findItem(int id)
{
    const auto found = std::find_if(controls_.begin(), controls_.end(),
                                    [id](const HeadlessControl& control) { return control.id == id; });
    return found != controls_.end() ? &*found : nullptr;
}

HeadlessControl& HeadlessWindow::addItem(int id)
{
    HeadlessControl& added = controls_.emplace_back();
    added.id = id;
    return added;
}

HeadlessControl* HeadlessWindow::item(int id)
{
    HeadlessControl* found = findItem(id);
    return found != nullptr ? found : &addItem(id);
}

bool HeadlessWindow::post(std::uint32_t message, WParam wParam, LParam lParam)
{
    if (closed_)
        return false;
    queue_->post(this, {message, wParam, lParam});
    return true;
}

std::optional<PostedMessage> HeadlessWindow::takeMessage(std::chrono::milliseconds timeout)
{
    const auto entry = queue_->take(this, timeout);
    if (!entry)
        return std::nullopt;
    return entry->message;
}

void HeadlessWindow::setItemText(int id, std::string_view text)
{
    if (HeadlessControl* control = item(id)) {
        control->text = text;
        control->textSelected = false;
    }
}

std::string HeadlessWindow::itemText(int id, std::size_t bufferSize)
{
    const HeadlessControl* control = item(id);
    return control == nullptr ? std::string() : CutToBuffer(control->text, bufferSize);
}

void HeadlessWindow::showItem(int id, bool visible)
{
    if (HeadlessControl* control = item(id))
        control->visible = visible;
}

void HeadlessWindow::enableItem(int id, bool enabled)
{
    if (HeadlessControl* control = item(id))
        control->enabled = enabled;
}

void HeadlessWindow::appendEditText(int id, std::string_view text)
{
    if (HeadlessControl* control = item(id)) {
        control->text += text;
        control->textSelected = false;
    }
}

void HeadlessWindow::focusEdit(int id)
{
    HeadlessControl* control = item(id);
    if (control == nullptr)
        return;
    for (HeadlessControl& other : controls_)
        other.focused = false;
    control->focused = true;
    control->textSelected = true;
}

int HeadlessWindow::listAddString(int id, std::string_view text)
{
    HeadlessControl* control = item(id);
    if (control == nullptr)
        return CB_ERR;
    control->listItems.emplace_back(text);
    return static_cast<int>(control->listItems.size()) - 1;
}

int HeadlessWindow::listCount(int id)
{
    const HeadlessControl* control = item(id);
    return control == nullptr ? CB_ERR : static_cast<int>(control->listItems.size());
}

void HeadlessWindow::listSetSelection(int id, int index)
{
    if (HeadlessControl* control = item(id))
        control->selection = index >= 0 && index < static_cast<int>(control->listItems.size()) ? index : CB_ERR;
}

int HeadlessWindow::listSelection(int id)
{
    const HeadlessControl* control = item(id);
    return control == nullptr ? CB_ERR : control->selection;
}

void HeadlessWindow::setItemTip(int id, std::string_view text)
{
    if (HeadlessControl* control = item(id))
        control->tip = text;
}

void HeadlessWindow::listSetItemTip(int id, int index, std::string_view text)
{
    HeadlessControl* control = item(id);
    if (control == nullptr || index < 0 || index >= static_cast<int>(control->listItems.size()))
        return;
    const auto at = static_cast<std::size_t>(index);
    if (control->listTips.size() <= at)
        control->listTips.resize(at + 1);
    control->listTips[at] = std::string(text);
}

int HeadlessWindow::comboAddString(int id, std::string_view text)
{
    HeadlessControl* control = item(id);
    if (control == nullptr)
        return CB_ERR;
    auto& items = control->comboItems;
    const int index = SortedInsertIndex(static_cast<int>(items.size()), text, [&items](int i) {
        return std::string_view(items[static_cast<std::size_t>(i)].first);
    });
    items.insert(items.begin() + index, {std::string(text), 0});
    if (control->selection >= index)
        ++control->selection;
    return index;
}

void HeadlessWindow::comboSetItemData(int id, int index, std::intptr_t data)
{
    HeadlessControl* control = item(id);
    if (control != nullptr && index >= 0 && index < static_cast<int>(control->comboItems.size()))
        control->comboItems[static_cast<std::size_t>(index)].second = data;
}

std::intptr_t HeadlessWindow::comboItemData(int id, int index)
{
    const HeadlessControl* control = item(id);
    if (control == nullptr || index < 0 || index >= static_cast<int>(control->comboItems.size()))
        return CB_ERR;
    return control->comboItems[static_cast<std::size_t>(index)].second;
}

int HeadlessWindow::comboSelection(int id)
{
    const HeadlessControl* control = item(id);
    return control == nullptr ? CB_ERR : control->selection;
}

void HeadlessWindow::comboSetSelection(int id, int index)
{
    if (HeadlessControl* control = item(id))
        control->selection = index >= 0 && index < static_cast<int>(control->comboItems.size()) ? index : CB_ERR;
}

bool HeadlessWindow::hasItem(int id) { return item(id) != nullptr; }

Size HeadlessWindow::itemSize(int id)
{
    const HeadlessControl* control = item(id);
    if (control == nullptr)
        return {};
    return {control->rect.right - control->rect.left, control->rect.bottom - control->rect.top};
}

DeviceContext* HeadlessWindow::getItemDC(int id)
{
    static NoDrawing nowhere;
    return item(id) != nullptr ? &nowhere : nullptr;
}

void HeadlessWindow::releaseItemDC(int, DeviceContext*) {}

void HeadlessWindow::setItemFont(int id, FontHandle font)
{
    if (HeadlessControl* control = item(id))
        control->fixedPitchFont = font != nullptr && font->fixedPitch;
}

void HeadlessWindow::setItemTextColour(int id, TextColour colour)
{
    if (HeadlessControl* control = item(id))
        control->textColour = colour;
}

void HeadlessWindow::setTimer(WParam timerId, std::uint32_t periodMs) { timers_[timerId] = periodMs; }

void HeadlessWindow::killTimer(WParam timerId) { timers_.erase(timerId); }

std::optional<std::uint32_t> HeadlessWindow::timerPeriod(WParam timerId) const
{
    const auto found = timers_.find(timerId);
    return found != timers_.end() ? std::optional<std::uint32_t>(found->second) : std::nullopt;
}

int HeadlessWindow::messageBox(std::string_view, std::string_view, std::uint32_t) { return IDOK; }

void HeadlessWindow::endDialog(std::intptr_t) {}

} // namespace platform
