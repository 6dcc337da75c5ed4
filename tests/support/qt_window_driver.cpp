#include "support/qt_window_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace platform::qt {

namespace {

QtDialog& Dialog(WindowHandle window) { return *static_cast<QtDialog*>(window); }

std::u16string Text(const QString& text) { return text.toStdU16String(); }

std::u16string WidgetText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return Text(label->text());
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        return Text(button->text());
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return Text(line->text());
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return Text(edit->toPlainText());
    return {};
}

QMenuBar* MenuBar(WindowHandle dialog) { return Dialog(dialog).widget().findChild<QMenuBar*>(); }

QMessageBox* OpenMessageBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

} // namespace

QtWindowDriver::QtWindowDriver()
{
    system_.onShown = [this](QtDialog& dialog, const DialogTemplate& source) {
        if (onShown)
            onShown(&dialog, source.id);
    };
}

int QtWindowDriver::templateOf(WindowHandle dialog) { return system_.templateOf(dialog)->id; }

bool QtWindowDriver::isOpen(WindowHandle dialog) { return Dialog(dialog).widget().isVisible(); }

void QtWindowDriver::whenTrue(WindowHandle dialog, std::function<bool()> condition, std::function<void()> action)
{
    WhenTrue(Dialog(dialog), std::move(condition), std::move(action), [dialog] {
        ADD_FAILURE() << "waited in vain in a dialog";
        dialog->endDialog(-1);
    });
}

void QtWindowDriver::click(WindowHandle dialog, int buttonId)
{
    QTest::mouseClick(Dialog(dialog).itemWidget(buttonId), Qt::LeftButton);
}

void QtWindowDriver::pressKey(WindowHandle dialog, Key key)
{
    QWidget* target = Dialog(dialog).widget().focusWidget();
    if (target == nullptr)
        target = &Dialog(dialog).widget();
    switch (key) {
    case Key::Enter:
        QTest::keyClick(target, Qt::Key_Return);
        break;
    case Key::KeypadEnter:
        QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Key::Escape:
        QTest::keyClick(target, Qt::Key_Escape);
        break;
    }
}

void QtWindowDriver::clickCloseBox(WindowHandle dialog) { Dialog(dialog).widget().close(); }

void QtWindowDriver::clickScrollArrow(WindowHandle dialog, int id, WParam lineRequest)
{
    QWidget* arrows = Dialog(dialog).itemWidget(id);
    const QPoint at(arrows->width() / 2, lineRequest == SB_LINEUP ? 2 : arrows->height() - 3);
    QTest::mousePress(arrows, Qt::LeftButton, {}, at);
    QTest::mouseRelease(arrows, Qt::LeftButton, {}, at);
}

void QtWindowDriver::chooseListEntry(WindowHandle dialog, int id, int index)
{
    auto* list = qobject_cast<QListWidget*>(Dialog(dialog).itemWidget(id));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(index)).center());
}

// As a choice from the drop-down list: the entry becomes the selection and is activated.
void QtWindowDriver::chooseComboEntry(WindowHandle dialog, int id, int index)
{
    auto* combo = qobject_cast<QComboBox*>(Dialog(dialog).itemWidget(id));
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

void QtWindowDriver::chooseMenuItem(WindowHandle dialog, int commandId)
{
    const MenuTemplate* source = system_.menuOf(dialog);
    const QList<QAction*> popups = MenuBar(dialog)->actions();
    for (std::size_t i = 0; i < source->popups.size(); ++i) {
        const auto& items = source->popups[i].items;
        for (std::size_t j = 0; j < items.size(); ++j) {
            if (items[j].commandId == commandId)
                popups[static_cast<qsizetype>(i)]->menu()->actions()[static_cast<qsizetype>(j)]->trigger();
        }
    }
}

void QtWindowDriver::giveFocus(WindowHandle dialog, int id) { Dialog(dialog).itemWidget(id)->setFocus(); }

void QtWindowDriver::type(WindowHandle dialog, int id, std::u16string_view text)
{
    QWidget* widget = Dialog(dialog).itemWidget(id);
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->end(false);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(widget, QString::fromStdU16String(std::u16string(text)));
}

std::u16string QtWindowDriver::caption(WindowHandle dialog) { return Text(Dialog(dialog).widget().windowTitle()); }

Size QtWindowDriver::clientSize(WindowHandle dialog)
{
    const QSize size = Dialog(dialog).clientArea().size();
    return {size.width(), size.height()};
}

Rect QtWindowDriver::dialogUnitsToPixels(WindowHandle dialog, const DialogRect& rect)
{
    return DialogRectToPixels(rect, DialogFontBaseUnits(Dialog(dialog).widget().font()));
}

// The widgets, made in the template's order, take their IDs from it.
std::vector<ShownControl> QtWindowDriver::controls(WindowHandle dialog)
{
    const DialogTemplate& source = *system_.templateOf(dialog);
    std::vector<ShownControl> shown;
    for (const QWidget* widget : Dialog(dialog).clientArea().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const std::size_t index = shown.size();
        const QRect geometry = widget->geometry();
        shown.push_back({index < source.controls.size() ? source.controls[index].id : 0,
                         {geometry.left(), geometry.top(), geometry.right() + 1, geometry.bottom() + 1},
                         WidgetText(widget)});
    }
    return shown;
}

std::vector<ShownMenuPopup> QtWindowDriver::menu(WindowHandle dialog)
{
    const MenuTemplate* source = system_.menuOf(dialog);
    std::vector<ShownMenuPopup> popups;
    const QMenuBar* bar = MenuBar(dialog);
    for (const QAction* popup : bar != nullptr ? bar->actions() : QList<QAction*>{}) {
        ShownMenuPopup& shown = popups.emplace_back(ShownMenuPopup{Text(popup->text()), {}});
        const auto& items = source->popups[popups.size() - 1].items;
        for (const QAction* item : popup->menu()->actions()) {
            const std::size_t index = shown.items.size();
            shown.items.push_back({Text(item->text()), index < items.size() ? items[index].commandId : 0});
        }
    }
    return popups;
}

std::u16string QtWindowDriver::shownText(WindowHandle dialog, int id) { return WidgetText(Dialog(dialog).itemWidget(id)); }

void QtWindowDriver::changeShownText(WindowHandle dialog, int id, std::u16string_view text)
{
    QWidget* widget = Dialog(dialog).itemWidget(id);
    const QString value = QString::fromStdU16String(std::u16string(text));
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(value);
    else if (auto* button = qobject_cast<QPushButton*>(widget))
        button->setText(value);
    else if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->setText(value);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        edit->setPlainText(value);
}

bool QtWindowDriver::isEnabled(WindowHandle dialog, int id) { return Dialog(dialog).itemWidget(id)->isEnabled(); }

bool QtWindowDriver::isShown(WindowHandle dialog, int id) { return !Dialog(dialog).itemWidget(id)->isHidden(); }

std::vector<std::u16string> QtWindowDriver::listEntries(WindowHandle dialog, int id)
{
    std::vector<std::u16string> entries;
    const auto* list = qobject_cast<QListWidget*>(Dialog(dialog).itemWidget(id));
    for (int i = 0; i < list->count(); ++i)
        entries.push_back(Text(list->item(i)->text()));
    return entries;
}

int QtWindowDriver::listSelection(WindowHandle dialog, int id)
{
    return qobject_cast<QListWidget*>(Dialog(dialog).itemWidget(id))->currentRow();
}

std::vector<std::u16string> QtWindowDriver::comboEntries(WindowHandle dialog, int id)
{
    std::vector<std::u16string> entries;
    const auto* combo = qobject_cast<QComboBox*>(Dialog(dialog).itemWidget(id));
    for (int i = 0; i < combo->count(); ++i)
        entries.push_back(Text(combo->itemText(i)));
    return entries;
}

// What a user sees: equal advances, not Qt's guess at the font's pitch, which depends on the
// fonts installed.
bool QtWindowDriver::drawsFixedPitch(WindowHandle dialog, int id)
{
    const QFontMetrics metrics(Dialog(dialog).itemWidget(id)->font());
    const int width = metrics.horizontalAdvance(QLatin1Char('0'));
    const QString glyphs = QStringLiteral("iW.m 9F");
    return width > 0 && std::all_of(glyphs.begin(), glyphs.end(), [&](QChar glyph) { return metrics.horizontalAdvance(glyph) == width; });
}

bool QtWindowDriver::drawsWithDialogFont(WindowHandle dialog, int id)
{
    return Dialog(dialog).itemWidget(id)->font() == Dialog(dialog).widget().font();
}

DrawnImage QtWindowDriver::drawnImage(WindowHandle dialog, int id)
{
    const QImage shown = Dialog(dialog).itemWidget(id)->grab().toImage();
    const QRgb background = Dialog(dialog).widget().palette().color(QPalette::Base).rgb();
    DrawnImage image{{shown.width(), shown.height()}, {}};
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb pixel = shown.pixel(x, y);
            image.shades.push_back((pixel & 0xFFFFFF) == 0 ? Shade::Ink : pixel == background ? Shade::Background : Shade::Other);
        }
    }
    return image;
}

std::uint32_t QtWindowDriver::dialogPixel(WindowHandle dialog, int x, int y)
{
    return Dialog(dialog).clientArea().grab().toImage().pixel(x, y);
}

bool QtWindowDriver::takesInput(WindowHandle dialog)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal == nullptr || modal == &Dialog(dialog).widget();
}

bool QtWindowDriver::isOwnedBy(WindowHandle dialog, WindowHandle owner)
{
    return Dialog(dialog).widget().parentWidget() == &Dialog(owner).widget();
}

void QtWindowDriver::whenMessageBoxShown(WindowHandle owner, std::function<void(const ShownMessageBox&)> action)
{
    whenTrue(owner, [] { return OpenMessageBox() != nullptr; }, [owner, action] {
        const QMessageBox* box = OpenMessageBox();
        action({Text(box->text()), Text(box->windowTitle()), box->icon() == QMessageBox::Warning,
                box->parentWidget() == &Dialog(owner).widget()});
    });
}

void QtWindowDriver::answerMessageBox(WindowHandle)
{
    QMessageBox* box = OpenMessageBox();
    QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
}

ShownMessageBox QtWindowDriver::lastMessageBox(WindowHandle)
{
    ADD_FAILURE() << "a Qt message box is asked while it is open";
    return {};
}

} // namespace platform::qt
