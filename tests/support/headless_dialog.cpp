#include "support/headless_dialog.h"

#include "platform/core/text_encoding.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace platform {

namespace {

constexpr std::chrono::milliseconds TimerPeriod{5};

} // namespace

HeadlessDialog::HeadlessDialog(const DialogTemplate& dialog, const MenuTemplate* menu, HeadlessDialog* owner,
                               BaseUnits units)
    : HeadlessWindow(owner != nullptr ? owner->queue() : std::make_shared<HeadlessMessageQueue>()), owner_(owner),
      template_(&dialog), menu_(menu)
{
    for (const ControlTemplate& source : dialog.controls) {
        HeadlessControl& control = addItem(source.id);
        control.rect = DialogRectToPixels(source.rect, units);
        control.text = Utf8ToWindows1252(source.text);
        control.visible = (source.style & WS_VISIBLE) != 0;
        control.enabled = (source.style & WS_DISABLED) == 0;
    }
}

HeadlessControl* HeadlessDialog::item(int id) { return template_ != nullptr ? findItem(id) : HeadlessWindow::item(id); }

const HeadlessControl& HeadlessDialog::control(int id)
{
    static const HeadlessControl none{};
    const HeadlessControl* found = item(id);
    return found != nullptr ? *found : none;
}

DeviceContext* HeadlessDialog::getItemDC(int id)
{
    if (item(id) == nullptr)
        return nullptr;
    const Size size = itemSize(id);
    auto found = canvases_.find(id);
    if (found == canvases_.end() || found->second.size() != size)
        found = canvases_.insert_or_assign(id, RecordingCanvas(size)).first;
    return &found->second;
}

const RecordingCanvas* HeadlessDialog::canvas(int id) const
{
    const auto found = canvases_.find(id);
    return found != canvases_.end() ? &found->second : nullptr;
}

void HeadlessDialog::setItemSize(int id, Size size)
{
    if (HeadlessControl* control = item(id))
        control->rect = {control->rect.left, control->rect.top, control->rect.left + size.width,
                         control->rect.top + size.height};
}

int HeadlessDialog::messageBox(std::string_view text, std::string_view caption, std::uint32_t style)
{
    messageBoxes_.push_back({std::string(text), std::string(caption), style});
    return IDOK;
}

void HeadlessDialog::endDialog(std::intptr_t result) { dialogResult_ = result; }

std::intptr_t HeadlessDialog::send(std::uint32_t message, WParam wParam, LParam lParam)
{
    return procedure_ == nullptr ? 0 : procedure_(this, message, wParam, lParam);
}

std::intptr_t HeadlessDialog::run(DialogProc procedure, LParam initParam,
                                  const std::function<void(HeadlessDialog&)>& ready)
{
    procedure_ = procedure;
    dialogResult_.reset();
    open_ = true;
    if (owner_ != nullptr)
        ++owner_->modalChildren_;
    send(WM_INITDIALOG, 0, initParam);
    if (ready && !dialogResult_)
        ready(*this);
    while (!dialogResult_) {
        if (const auto entry = queue()->take(nullptr, untilNextTimer())) {
            // Every window of a shared queue is a dialog: the owner of a dialog is one.
            static_cast<HeadlessDialog*>(entry->target)
                ->send(entry->message.message, entry->message.wParam, entry->message.lParam);
        }
        if (!dialogResult_)
            runDueTimers();
    }
    if (owner_ != nullptr)
        --owner_->modalChildren_;
    send(WM_DESTROY, 0, 0);
    timers_.clear();
    while (!timers().empty())
        killTimer(timers().begin()->first);
    open_ = false;
    close();
    return *dialogResult_;
}

void HeadlessDialog::startTimer(std::function<bool()> tick)
{
    timers_.push_back({std::move(tick), std::chrono::steady_clock::now() + TimerPeriod});
}

void HeadlessDialog::setTimer(WParam timerId, std::uint32_t periodMs)
{
    HeadlessWindow::setTimer(timerId, periodMs);
    programTimersDue_[timerId] = std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs);
}

void HeadlessDialog::killTimer(WParam timerId)
{
    HeadlessWindow::killTimer(timerId);
    programTimersDue_.erase(timerId);
}

bool HeadlessDialog::fireTimer(WParam timerId)
{
    const std::optional<std::uint32_t> period = timerPeriod(timerId);
    if (!period)
        return false;
    programTimersDue_[timerId] = std::chrono::steady_clock::now() + std::chrono::milliseconds(*period);
    send(WM_TIMER, timerId, 0);
    return true;
}

std::optional<std::chrono::milliseconds> HeadlessDialog::untilNextTimer() const
{
    std::optional<std::chrono::steady_clock::time_point> next;
    for (const HeadlessDialog* dialog = this; dialog != nullptr; dialog = dialog->owner_) {
        for (const Timer& timer : dialog->timers_)
            next = next ? std::min(*next, timer.due) : timer.due;
        for (const auto& [id, due] : dialog->programTimersDue_)
            next = next ? std::min(*next, due) : due;
    }
    if (!next)
        return std::nullopt;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

void HeadlessDialog::runDueTimers()
{
    for (HeadlessDialog* dialog = this; dialog != nullptr; dialog = dialog->owner_) {
        const auto now = std::chrono::steady_clock::now();
        // Taken out before they tick: a tick may start timers, or run a loop of its own.
        std::vector<Timer> due;
        const auto notDue = std::stable_partition(dialog->timers_.begin(), dialog->timers_.end(),
                                                  [now](const Timer& timer) { return timer.due > now; });
        std::move(notDue, dialog->timers_.end(), std::back_inserter(due));
        dialog->timers_.erase(notDue, dialog->timers_.end());
        for (Timer& timer : due) {
            if (timer.tick()) {
                timer.due = std::chrono::steady_clock::now() + TimerPeriod;
                dialog->timers_.push_back(std::move(timer));
            }
        }
        // By ID, looked up afresh: a WM_TIMER may set or kill timers.
        std::vector<WParam> dueIds;
        for (const auto& [id, at] : dialog->programTimersDue_) {
            if (at <= now)
                dueIds.push_back(id);
        }
        for (const WParam id : dueIds) {
            if (dialog->programTimersDue_.count(id) != 0 && !dialog->dialogResult_)
                dialog->fireTimer(id);
        }
    }
}

bool HeadlessDialog::acceptsInputAt(int id)
{
    const HeadlessControl* control = item(id);
    return takesInput() && control != nullptr && control->visible && control->enabled;
}

void HeadlessDialog::clickButton(int id)
{
    if (acceptsInputAt(id))
        post(WM_COMMAND, MakeWParam(id, BN_CLICKED), 0);
}

void HeadlessDialog::chooseListItem(int id, int index)
{
    if (!acceptsInputAt(id))
        return;
    listSetSelection(id, index);
    const ControlTemplate* source = controlTemplate(id);
    if (source == nullptr || (source->style & LBS_NOTIFY) != 0)
        post(WM_COMMAND, MakeWParam(id, LBN_SELCHANGE), 0);
}

const ControlTemplate* HeadlessDialog::controlTemplate(int id) const
{
    if (template_ == nullptr)
        return nullptr;
    const auto found = std::find_if(template_->controls.begin(), template_->controls.end(),
                                    [id](const ControlTemplate& control) { return control.id == id; });
    return found != template_->controls.end() ? &*found : nullptr;
}

void HeadlessDialog::pressEnter()
{
    if (!takesInput())
        return;
    int command = IDOK;
    if (template_ != nullptr) {
        const auto isDefault = [](const ControlTemplate& control) {
            return control.controlClass == ControlClass::Button && (control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        };
        const auto found = std::find_if(template_->controls.begin(), template_->controls.end(), isDefault);
        if (found != template_->controls.end())
            command = found->id;
    }
    post(WM_COMMAND, MakeWParam(command, BN_CLICKED), 0);
}

void HeadlessDialog::pressEscape()
{
    if (takesInput())
        post(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
}

void HeadlessDialog::clickCloseBox() { pressEscape(); }

void HeadlessDialog::chooseMenuItem(int commandId)
{
    if (!takesInput())
        return;
    if (template_ != nullptr) {
        bool listed = false;
        if (menu_ != nullptr) {
            for (const MenuPopupTemplate& popup : menu_->popups)
                listed = listed
                    || std::any_of(popup.items.begin(), popup.items.end(),
                                   [commandId](const MenuItemTemplate& entry) { return entry.commandId == commandId; });
        }
        if (!listed)
            return;
    }
    post(WM_COMMAND, MakeWParam(commandId, 0), 0);
}

void HeadlessDialog::clickScrollArrow(int id, WParam lineRequest)
{
    if (!acceptsInputAt(id))
        return;
    post(WM_VSCROLL, lineRequest, 0);
    post(WM_VSCROLL, SB_ENDSCROLL, 0);
}

void HeadlessDialog::chooseComboItem(int id, int index)
{
    if (!acceptsInputAt(id))
        return;
    comboSetSelection(id, index);
    post(WM_COMMAND, MakeWParam(id, CBN_SELCHANGE), 0);
}

std::intptr_t HeadlessWindowSystem::runModal(const DialogTemplate& dialog, const MenuTemplate* menu, WindowHandle owner,
                                             DialogProc procedure, LParam initParam)
{
    HeadlessDialog& window =
        *dialogs_.emplace_back(std::make_unique<HeadlessDialog>(dialog, menu, dynamic_cast<HeadlessDialog*>(owner)));
    const std::intptr_t result = window.run(procedure, initParam, onDialogReady);
    runs_.push_back({dialog.id, result});
    return result;
}

} // namespace platform
