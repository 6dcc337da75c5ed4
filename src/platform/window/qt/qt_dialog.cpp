#include "platform/window/qt/qt_dialog.h"

#include "platform/window/list_order.h"
#include "platform/window/qt/canvas.h"
#include "platform/window/qt/control_widgets.h"
#include "platform/window/qt/qt_text.h"
#include "platform/window/qt/translation.h"
#include "platform/window/text_contrast.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace platform::qt {

namespace {

const char* const FallbackFontFamily = "WenQuanYi Micro Hei";

// The alarm's red, darker where the background would leave it faint.
QColor LegibleAlarmColour(const QColor& background)
{
    const Rgb shown =
        LegibleOn({static_cast<std::uint8_t>(background.red()), static_cast<std::uint8_t>(background.green()),
                   static_cast<std::uint8_t>(background.blue())},
                  AlarmRed);
    return QColor(shown.red, shown.green, shown.blue);
}

QEvent::Type PostedMessageType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

struct PostedMessageEvent : QEvent {
    PostedMessageEvent(std::uint32_t m, WParam w, LParam l)
        : QEvent(PostedMessageType()), message(m), wParam(w), lParam(l)
    {
    }
    std::uint32_t message;
    WParam wParam;
    LParam lParam;
};

QFont DialogFont(const DialogTemplate& dialog)
{
    const QString face = FromUtf8(dialog.fontFace);
    QFont font;
    if (QFontDatabase::hasFamily(face))
        font.setFamily(face);
    else if (QFontDatabase::hasFamily(QString::fromLatin1(FallbackFontFamily)))
        font.setFamily(QString::fromLatin1(FallbackFontFamily));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dotsPerInch = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInchY() + 0.5) : 96;
    font.setPixelSize(std::max(1, PointsToPixels(dialog.fontPointSize, dotsPerInch)));
    return font;
}

} // namespace

BaseUnits DialogFontBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    return BaseUnitsFromAlphabet(
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
        metrics.height());
}

class QtDialog::Dialog : public QDialog {
public:
    Dialog(QtDialog& window, QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags), window_(window) {}

    // Escape, the close box and Close on the window menu all come here.
    void reject() override { window_.deliver(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0); }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != PostedMessageType())
            return QDialog::event(event);
        const auto* posted = static_cast<PostedMessageEvent*>(event);
        window_.deliver(posted->message, posted->wParam, posted->lParam);
        return true;
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            QDialog::keyPressEvent(event);
            return;
        }
        // A focused push button that did not take Enter itself sends its own command.
        int command = window_.enterCommand();
        for (const Control& control : window_.controls_) {
            if (control.widget == focusWidget() && qobject_cast<QPushButton*>(control.widget) != nullptr)
                command = control.id;
        }
        window_.deliver(WM_COMMAND, MakeWParam(command, BN_CLICKED), 0);
        event->accept();
    }

private:
    QtDialog& window_;
};

QtDialog::QtDialog(const DialogTemplate& dialog, const MenuTemplate* menu, QtDialog* owner, DialogProc procedure)
    : procedure_(procedure), font_(DialogFont(dialog)), baseUnits_(DialogFontBaseUnits(font_))
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((dialog.style & WS_SYSMENU) != 0)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    QWidget* ownerWidget = owner != nullptr ? &owner->widget() : nullptr;
    dialog_ = std::make_unique<Dialog>(*this, ownerWidget, flags);
    dialog_->setFont(font_);
    dialog_->setFocusPolicy(Qt::StrongFocus);
    dialog_->setWindowTitle(DialogText(dialog, dialog.caption));

    auto* layout = new QVBoxLayout(dialog_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    client_ = new QWidget(dialog_.get());
    const Rect area = DialogRectToPixels(dialog.rect, baseUnits_);
    client_->setFixedSize(area.right - area.left, area.bottom - area.top);
    layout->addWidget(client_);
    if (menu != nullptr)
        buildMenu(*menu);
    buildControls(dialog);

    const QPoint origin = owner != nullptr ? owner->clientArea().mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    dialog_->move(origin + QPoint(area.left, area.top));
}

QtDialog::~QtDialog()
{
    std::lock_guard guard(postMutex_);
    destroyed_ = true;
}

QDialog& QtDialog::widget() { return *dialog_; }
QWidget& QtDialog::clientArea() { return *client_; }

void QtDialog::buildMenu(const MenuTemplate& menu)
{
    auto* bar = new QMenuBar(dialog_.get());
    for (const MenuPopupTemplate& popup : menu.popups) {
        QMenu* items = bar->addMenu(MenuText(menu, popup.text));
        for (const MenuItemTemplate& entry : popup.items) {
            const int command = entry.commandId;
            QAction* action = items->addAction(MenuText(menu, entry.text));
            QObject::connect(action, &QAction::triggered, dialog_.get(),
                             [this, command] { deliver(WM_COMMAND, MakeWParam(command, 0), 0); });
        }
    }
    dialog_->layout()->setMenuBar(bar);
}

void QtDialog::buildControls(const DialogTemplate& dialog)
{
    for (const ControlTemplate& source : dialog.controls) {
        QWidget* widget =
            MakeControlWidget(source, DialogText(dialog, source.text), *client_, baseUnits_,
                              [this](std::uint32_t message, WParam wParam) { deliver(message, wParam, 0); });
        const Rect rect = DialogRectToPixels(source.rect, baseUnits_);
        const int height =
            source.controlClass == ControlClass::ComboBox ? widget->sizeHint().height() : rect.bottom - rect.top;
        widget->setGeometry(rect.left, rect.top, rect.right - rect.left, height);
        widget->setEnabled((source.style & WS_DISABLED) == 0);
        widget->setVisible((source.style & WS_VISIBLE) != 0);
        if ((source.style & WS_TABSTOP) != 0)
            widget->setFocusPolicy(Qt::StrongFocus);
        else if (widget->focusPolicy() != Qt::NoFocus)
            widget->setFocusPolicy(Qt::ClickFocus);
        if (source.controlClass == ControlClass::Button && (source.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            defaultButton_ = source.id;
        controls_.push_back(
            {source.id, source.controlClass, source.style, widget, widget->palette(), nullptr, nullptr});
    }
}

QtDialog::Control* QtDialog::item(int id)
{
    const auto found =
        std::find_if(controls_.begin(), controls_.end(), [id](const Control& control) { return control.id == id; });
    return found == controls_.end() ? nullptr : &*found;
}

QWidget* QtDialog::itemWidget(int id)
{
    Control* control = item(id);
    return control != nullptr ? control->widget : nullptr;
}

int QtDialog::enterCommand() const { return defaultButton_; }

std::intptr_t QtDialog::deliver(std::uint32_t message, WParam wParam, LParam lParam)
{
    return procedure_(this, message, wParam, lParam);
}

void QtDialog::focusFirstTabStop()
{
    for (const Control& control : controls_) {
        if ((control.style & WS_TABSTOP) != 0 && control.widget->isEnabled() && !control.widget->isHidden()) {
            control.widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

std::intptr_t QtDialog::run(LParam initParam)
{
    if (deliver(WM_INITDIALOG, 0, initParam) != 0)
        focusFirstTabStop();
    else
        dialog_->setFocus(Qt::OtherFocusReason);
    if (!ended_)
        dialog_->exec();
    deliver(WM_DESTROY, 0, 0);
    while (!timers_.empty())
        killTimer(timers_.begin()->first);
    std::lock_guard guard(postMutex_);
    destroyed_ = true;
    return result_;
}

bool QtDialog::post(std::uint32_t message, WParam wParam, LParam lParam)
{
    std::lock_guard guard(postMutex_);
    if (destroyed_)
        return false;
    QCoreApplication::postEvent(dialog_.get(), new PostedMessageEvent(message, wParam, lParam));
    return true;
}

void QtDialog::setTimer(WParam timerId, std::uint32_t periodMs)
{
    killTimer(timerId);
    auto* timer = new QTimer(dialog_.get());
    QObject::connect(timer, &QTimer::timeout, dialog_.get(), [this, timerId] { deliver(WM_TIMER, timerId, 0); });
    timer->start(static_cast<int>(std::min<std::uint32_t>(periodMs, INT_MAX)));
    timers_[timerId] = timer;
}

// Deleted later: the procedure may kill a timer from its own timeout.
void QtDialog::killTimer(WParam timerId)
{
    const auto found = timers_.find(timerId);
    if (found == timers_.end())
        return;
    found->second->stop();
    found->second->deleteLater();
    timers_.erase(found);
}

void QtDialog::setItemText(int id, std::string_view text)
{
    QWidget* widget = itemWidget(id);
    const QString value = FromWindows1252(text);
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(value);
    else if (auto* button = qobject_cast<QPushButton*>(widget))
        button->setText(value);
    else if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->setText(value);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        edit->setPlainText(LineBreaksToWidget(value));
}

std::string QtDialog::itemText(int id, std::size_t bufferSize)
{
    QWidget* widget = itemWidget(id);
    QString value;
    if (auto* label = qobject_cast<QLabel*>(widget))
        value = label->text();
    else if (auto* button = qobject_cast<QPushButton*>(widget))
        value = button->text();
    else if (auto* line = qobject_cast<QLineEdit*>(widget))
        value = line->text();
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        value = LineBreaksToProgram(edit->toPlainText());
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        value = combo->currentText();
    return CutToBuffer(ToWindows1252(value), bufferSize);
}

void QtDialog::showItem(int id, bool visible)
{
    if (QWidget* widget = itemWidget(id))
        widget->setVisible(visible);
}

void QtDialog::enableItem(int id, bool enabled)
{
    if (QWidget* widget = itemWidget(id))
        widget->setEnabled(enabled);
}

void QtDialog::appendEditText(int id, std::string_view text)
{
    QWidget* widget = itemWidget(id);
    const QString value = FromWindows1252(text);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setText(line->text() + value);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
        QTextCursor cursor = edit->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(LineBreaksToWidget(value));
        edit->setTextCursor(cursor);
        edit->ensureCursorVisible();
    }
}

void QtDialog::focusEdit(int id)
{
    QWidget* widget = itemWidget(id);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setFocus(Qt::OtherFocusReason);
        line->selectAll();
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
}

int QtDialog::listAddString(int id, std::string_view text)
{
    auto* list = qobject_cast<QListWidget*>(itemWidget(id));
    if (list == nullptr)
        return CB_ERR;
    const QSignalBlocker quiet(list);
    list->addItem(FromWindows1252(text));
    return list->count() - 1;
}

int QtDialog::listCount(int id)
{
    auto* list = qobject_cast<QListWidget*>(itemWidget(id));
    return list == nullptr ? CB_ERR : list->count();
}

void QtDialog::listSetSelection(int id, int index)
{
    auto* list = qobject_cast<QListWidget*>(itemWidget(id));
    if (list == nullptr)
        return;
    const QSignalBlocker quiet(list);
    list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
}

int QtDialog::listSelection(int id)
{
    const auto* list = qobject_cast<QListWidget*>(itemWidget(id));
    return list == nullptr ? CB_ERR : list->currentRow();
}

void QtDialog::setItemTip(int id, std::string_view text)
{
    if (QWidget* widget = itemWidget(id))
        widget->setToolTip(FromWindows1252(text));
}

void QtDialog::listSetItemTip(int id, int index, std::string_view text)
{
    const auto* list = qobject_cast<QListWidget*>(itemWidget(id));
    if (list != nullptr && index >= 0 && index < list->count())
        list->item(index)->setToolTip(FromWindows1252(text));
}

int QtDialog::comboAddString(int id, std::string_view text)
{
    Control* control = item(id);
    auto* combo = control != nullptr ? qobject_cast<QComboBox*>(control->widget) : nullptr;
    if (combo == nullptr)
        return CB_ERR;
    const int index = (control->style & CBS_SORT) == 0
        ? combo->count()
        : SortedInsertIndex(combo->count(), text, [combo](int i) { return ToWindows1252(combo->itemText(i)); });
    const bool nothingSelected = combo->currentIndex() < 0;
    const QSignalBlocker quiet(combo);
    combo->insertItem(index, FromWindows1252(text), QVariant::fromValue<qlonglong>(0));
    if (nothingSelected)
        combo->setCurrentIndex(-1); // adding an entry selects nothing
    return index;
}

void QtDialog::comboSetItemData(int id, int index, std::intptr_t data)
{
    auto* combo = qobject_cast<QComboBox*>(itemWidget(id));
    if (combo != nullptr && index >= 0 && index < combo->count())
        combo->setItemData(index, QVariant::fromValue<qlonglong>(data));
}

std::intptr_t QtDialog::comboItemData(int id, int index)
{
    auto* combo = qobject_cast<QComboBox*>(itemWidget(id));
    if (combo == nullptr || index < 0 || index >= combo->count())
        return CB_ERR;
    return static_cast<std::intptr_t>(combo->itemData(index).toLongLong());
}

int QtDialog::comboSelection(int id)
{
    auto* combo = qobject_cast<QComboBox*>(itemWidget(id));
    return combo == nullptr || combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
}

void QtDialog::comboSetSelection(int id, int index)
{
    auto* combo = qobject_cast<QComboBox*>(itemWidget(id));
    if (combo == nullptr)
        return;
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

bool QtDialog::hasItem(int id) { return item(id) != nullptr; }

Size QtDialog::itemSize(int id)
{
    QWidget* widget = itemWidget(id);
    return widget == nullptr ? Size{} : Size{widget->width(), widget->height()};
}

DeviceContext* QtDialog::getItemDC(int id)
{
    Control* control = item(id);
    if (control == nullptr)
        return nullptr;
    if (control->overlay == nullptr) {
        control->overlay = new CanvasOverlay(control->widget);
        control->canvas = std::make_unique<Canvas>(*control->overlay, dialog_->palette().color(QPalette::Base),
                                                   dialog_->palette().color(QPalette::Text), font_);
    }
    control->overlay->fitControl();
    return control->canvas.get();
}

void QtDialog::releaseItemDC(int id, DeviceContext* context)
{
    Control* control = item(id);
    if (control != nullptr && control->canvas != nullptr && control->canvas.get() == context)
        control->canvas->release();
}

void QtDialog::setItemFont(int id, FontHandle font)
{
    if (QWidget* widget = itemWidget(id))
        widget->setFont(font != nullptr && font->fixedPitch ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                                            : font_);
}

void QtDialog::setItemTextColour(int id, TextColour colour)
{
    Control* control = item(id);
    if (control == nullptr)
        return;
    // The palette the widget was made with brings the standard colours back, the disabled value
    // edits' legible grey among them; the alarm's red holds in every state, made dark enough to
    // read on the background of each.
    QPalette palette = control->standardPalette;
    if (colour == TextColour::Alarm) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Text, LegibleAlarmColour(palette.color(group, QPalette::Base)));
            palette.setColor(group, QPalette::WindowText, LegibleAlarmColour(palette.color(group, QPalette::Window)));
        }
    }
    control->widget->setPalette(palette);
}

int QtDialog::messageBox(std::string_view text, std::string_view caption, std::uint32_t style)
{
    const QMessageBox::Icon icon =
        (style & MB_ICONWARNING) == MB_ICONWARNING ? QMessageBox::Warning : QMessageBox::NoIcon;
    QMessageBox box(icon, FromWindows1252(caption), FromWindows1252(text), QMessageBox::Ok, dialog_.get());
    box.exec();
    return IDOK;
}

void QtDialog::endDialog(std::intptr_t result)
{
    result_ = result;
    ended_ = true;
    dialog_->done(0);
}

} // namespace platform::qt
