#include "platform/window/headless_window.h"

#include "platform/core/text_encoding.h"
#include "platform/window/list_order.h"
#include "platform/window/raster.h"

#include <algorithm>

namespace platform {

RecordingCanvas::RecordingCanvas(Size size)
    : size_{std::max(size.width, 0), std::max(size.height, 0)},
      pixels_(static_cast<std::size_t>(size_.width) * static_cast<std::size_t>(size_.height), Pixel::Untouched)
{
}

void RecordingCanvas::fillRect(const Rect& rect, SystemColour)
{
    commands_.push_back({DrawCommand::Kind::FillRect, rect, 0, 0});
    const Rect clipped = ClipRect(rect, size_);
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        for (int x = clipped.left; x < clipped.right; ++x)
            pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(size_.width) + static_cast<std::size_t>(x)] =
                Pixel::Background;
    }
}

void RecordingCanvas::moveTo(int x, int y)
{
    commands_.push_back({DrawCommand::Kind::MoveTo, {}, x, y});
    x_ = x;
    y_ = y;
}

void RecordingCanvas::lineTo(int x, int y)
{
    commands_.push_back({DrawCommand::Kind::LineTo, {}, x, y});
    RasterLineClipped(x_, y_, x, y, size_, [this](int px, int py) {
        pixels_[static_cast<std::size_t>(py) * static_cast<std::size_t>(size_.width) + static_cast<std::size_t>(px)] =
            Pixel::Ink;
    });
    x_ = x;
    y_ = y;
}

Pixel RecordingCanvas::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= size_.width || y >= size_.height)
        return Pixel::Untouched;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(size_.width) + static_cast<std::size_t>(x)];
}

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
        if (!changed_.wait_for(guard, *timeout, found))
            return std::nullopt;
    } else {
        changed_.wait(guard, found);
    }
    const auto at = std::find_if(entries_.begin(), entries_.end(), matches);
    Entry entry = *at;
    entries_.erase(at);
    return entry;
}

std::size_t HeadlessMessageQueue::pending(const HeadlessWindow* target) const
{
    std::lock_guard guard(mutex_);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [target](const Entry& entry) { return entry.target == target; }));
}

void HeadlessMessageQueue::discard(HeadlessWindow* target)
{
    std::lock_guard guard(mutex_);
    std::erase_if(entries_, [target](const Entry& entry) { return entry.target == target; });
}

HeadlessWindow::HeadlessWindow() : queue_(std::make_shared<HeadlessMessageQueue>()) {}

HeadlessWindow::HeadlessWindow(const DialogTemplate& dialog, const MenuTemplate* menu, HeadlessWindow* owner,
                               BaseUnits units)
    : queue_(owner != nullptr ? owner->queue_ : std::make_shared<HeadlessMessageQueue>()),
      owner_(owner), template_(&dialog), menu_(menu)
{
    for (const ControlTemplate& source : dialog.controls) {
        HeadlessControl& control = controls_.emplace_back();
        control.id = source.id;
        control.controlClass = source.controlClass;
        control.style = source.style;
        control.exStyle = source.exStyle;
        control.rect = DialogRectToPixels(source.rect, units);
        control.text = Utf8ToWindows1252(source.text);
        control.visible = (source.style & WS_VISIBLE) != 0;
        control.enabled = (source.style & WS_DISABLED) == 0;
    }
}

HeadlessWindow::~HeadlessWindow()
{
    destroyed_ = true;
    queue_->discard(this);
}

HeadlessControl* HeadlessWindow::item(int id)
{
    const auto found = std::find_if(controls_.begin(), controls_.end(),
                                    [id](const HeadlessControl& control) { return control.id == id; });
    if (found != controls_.end())
        return &*found;
    if (template_ != nullptr)
        return nullptr;
    HeadlessControl& created = controls_.emplace_back();
    created.id = id;
    return &created;
}

const HeadlessControl& HeadlessWindow::control(int id)
{
    static const HeadlessControl none{};
    const HeadlessControl* found = item(id);
    return found != nullptr ? *found : none;
}

bool HeadlessWindow::post(std::uint32_t message, WParam wParam, LParam lParam)
{
    if (destroyed_)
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

std::size_t HeadlessWindow::pendingMessages() const { return queue_->pending(this); }

void HeadlessWindow::setItemText(int id, std::string_view text)
{
    if (HeadlessControl* control = item(id))
        control->text = text;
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
    if (HeadlessControl* control = item(id))
        control->text += text;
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
    HeadlessControl* control = item(id);
    if (control == nullptr)
        return nullptr;
    if (!control->canvas || control->canvas->size() != itemSize(id))
        control->canvas.emplace(itemSize(id));
    return &*control->canvas;
}

void HeadlessWindow::releaseItemDC(int, DeviceContext*) {}

void HeadlessWindow::setItemFont(int id, FontHandle font)
{
    if (HeadlessControl* control = item(id))
        control->fixedPitchFont = font != nullptr && font->fixedPitch;
}

void HeadlessWindow::setItemSize(int id, Size size)
{
    if (HeadlessControl* control = item(id))
        control->rect = {control->rect.left, control->rect.top, control->rect.left + size.width,
                         control->rect.top + size.height};
}

int HeadlessWindow::messageBox(std::string_view text, std::string_view caption, std::uint32_t style)
{
    messageBoxes_.push_back({std::string(text), std::string(caption), style});
    return IDOK;
}

void HeadlessWindow::endDialog(std::intptr_t result) { dialogResult_ = result; }

std::intptr_t HeadlessWindow::send(std::uint32_t message, WParam wParam, LParam lParam)
{
    return procedure_ == nullptr ? 0 : procedure_(this, message, wParam, lParam);
}

void HeadlessWindow::dispatch(const HeadlessMessageQueue::Entry& entry)
{
    entry.target->send(entry.message.message, entry.message.wParam, entry.message.lParam);
}

std::intptr_t HeadlessWindow::run(DialogProc procedure, LParam initParam,
                                  const std::function<void(HeadlessWindow&)>& ready)
{
    procedure_ = procedure;
    dialogResult_.reset();
    if (owner_ != nullptr)
        ++owner_->modalChildren_;
    send(WM_INITDIALOG, 0, initParam);
    if (ready && !dialogResult_)
        ready(*this);
    while (!dialogResult_)
        dispatch(*queue_->take(nullptr, std::nullopt));
    if (owner_ != nullptr)
        --owner_->modalChildren_;
    send(WM_DESTROY, 0, 0);
    destroyed_ = true;
    queue_->discard(this);
    return *dialogResult_;
}

bool HeadlessWindow::acceptsInputAt(int id)
{
    const HeadlessControl* control = item(id);
    return takesInput() && control != nullptr && control->visible && control->enabled;
}

void HeadlessWindow::clickButton(int id)
{
    if (acceptsInputAt(id))
        post(WM_COMMAND, MakeWParam(id, BN_CLICKED), 0);
}

void HeadlessWindow::pressEnter()
{
    if (!takesInput())
        return;
    const auto isDefault = [](const HeadlessControl& control) {
        return control.controlClass == ControlClass::Button && (control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    };
    const auto found = std::find_if(controls_.begin(), controls_.end(), isDefault);
    post(WM_COMMAND, MakeWParam(found != controls_.end() ? found->id : IDOK, BN_CLICKED), 0);
}

void HeadlessWindow::pressEscape()
{
    if (takesInput())
        post(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
}

void HeadlessWindow::clickCloseBox() { pressEscape(); }

void HeadlessWindow::chooseMenuItem(int commandId)
{
    if (!takesInput())
        return;
    if (template_ != nullptr) {
        bool listed = false;
        if (menu_ != nullptr) {
            for (const MenuPopupTemplate& popup : menu_->popups)
                listed = listed || std::any_of(popup.items.begin(), popup.items.end(),
                                               [commandId](const MenuItemTemplate& entry) { return entry.commandId == commandId; });
        }
        if (!listed)
            return;
    }
    post(WM_COMMAND, MakeWParam(commandId, 0), 0);
}

void HeadlessWindow::clickScrollArrow(int id, WParam lineRequest)
{
    if (!acceptsInputAt(id))
        return;
    post(WM_VSCROLL, lineRequest, 0);
    post(WM_VSCROLL, SB_ENDSCROLL, 0);
}

void HeadlessWindow::chooseComboItem(int id, int index)
{
    if (!acceptsInputAt(id))
        return;
    comboSetSelection(id, index);
    post(WM_COMMAND, MakeWParam(id, CBN_SELCHANGE), 0);
}

std::intptr_t HeadlessWindowSystem::runModal(const DialogTemplate& dialog, const MenuTemplate* menu, WindowHandle owner,
                                             DialogProc procedure, LParam initParam)
{
    HeadlessWindow window(dialog, menu, dynamic_cast<HeadlessWindow*>(owner));
    const std::intptr_t result = window.run(procedure, initParam, onDialogReady);
    runs_.push_back({dialog.id, result});
    return result;
}

} // namespace platform
