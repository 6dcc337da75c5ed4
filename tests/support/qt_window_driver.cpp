#include "support/qt_window_driver.h"

#include "support/qt_test_window_system.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace platform::qt {

namespace {

QtDialog& Dialog(WindowHandle window) { return *static_cast<QtDialog*>(window); }

QWidget* Item(WindowHandle dialog, int id) { return Dialog(dialog).itemWidget(id); }

template <typename Widget> Widget* ItemOf(WindowHandle dialog, int id)
{
    return qobject_cast<Widget*>(Item(dialog, id));
}

std::u16string Text(const QString& text) { return text.toStdU16String(); }

// The property a widget shows its text in: labels, buttons and one-line edits have a text, a
// multi-line edit its plain text; other controls show none.
const char* TextProperty(const QWidget* widget) { return widget->property("text").isValid() ? "text" : "plainText"; }

std::u16string WidgetText(const QWidget* widget) { return Text(widget->property(TextProperty(widget)).toString()); }

QMenuBar* MenuBar(WindowHandle dialog) { return Dialog(dialog).widget().findChild<QMenuBar*>(); }

QMessageBox* OpenMessageBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

class QtWindowDriver final : public TestSystemDriver<QtDialog> {
public:
    bool isOpen(WindowHandle dialog) override { return Dialog(dialog).widget().isVisible(); }

    void whenTrue(WindowHandle dialog, std::function<bool()> condition, std::function<void()> action) override
    {
        WhenTrue(Dialog(dialog), std::move(condition), std::move(action), [dialog] {
            ADD_FAILURE() << "waited in vain in a dialog";
            dialog->endDialog(-1);
        });
    }

    void click(WindowHandle dialog, int buttonId) override
    {
        QTest::mouseClick(Item(dialog, buttonId), Qt::LeftButton);
    }
    void pressKey(WindowHandle dialog, Key key) override
    {
        QWidget* target = Dialog(dialog).widget().focusWidget();
        if (target == nullptr)
            target = &Dialog(dialog).widget();
        if (key == Key::KeypadEnter)
            QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        else
            QTest::keyClick(target, key == Key::Escape ? Qt::Key_Escape : Qt::Key_Return);
    }
    void clickCloseBox(WindowHandle dialog) override { Dialog(dialog).widget().close(); }
    void clickScrollArrow(WindowHandle dialog, int id, WParam lineRequest) override
    {
        QWidget* arrows = Item(dialog, id);
        const QPoint at(arrows->width() / 2, lineRequest == SB_LINEUP ? 2 : arrows->height() - 3);
        QTest::mousePress(arrows, Qt::LeftButton, {}, at);
        QTest::mouseRelease(arrows, Qt::LeftButton, {}, at);
    }
    void chooseListEntry(WindowHandle dialog, int id, int index) override
    {
        auto* list = ItemOf<QListWidget>(dialog, id);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(index)).center());
    }
    // As a choice from the drop-down list: the entry becomes the selection and is activated.
    void chooseComboEntry(WindowHandle dialog, int id, int index) override
    {
        auto* combo = ItemOf<QComboBox>(dialog, id);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    void chooseMenuItem(WindowHandle dialog, int commandId) override
    {
        const MenuTemplate& source = *system_.menuOf(dialog);
        const QList<QAction*> popups = MenuBar(dialog)->actions();
        for (std::size_t i = 0; i < source.popups.size(); ++i) {
            const auto& items = source.popups[i].items;
            for (std::size_t j = 0; j < items.size(); ++j) {
                if (items[j].commandId == commandId)
                    popups[static_cast<qsizetype>(i)]->menu()->actions()[static_cast<qsizetype>(j)]->trigger();
            }
        }
    }
    void giveFocus(WindowHandle dialog, int id) override { Item(dialog, id)->setFocus(); }
    void type(WindowHandle dialog, int id, std::u16string_view text) override
    {
        if (auto* line = ItemOf<QLineEdit>(dialog, id))
            line->end(false);
        else if (auto* edit = ItemOf<QPlainTextEdit>(dialog, id))
            edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(Item(dialog, id), QString::fromStdU16String(std::u16string(text)));
    }

    std::u16string caption(WindowHandle dialog) override { return Text(Dialog(dialog).widget().windowTitle()); }
    Size clientSize(WindowHandle dialog) override
    {
        const QSize size = Dialog(dialog).clientArea().size();
        return {size.width(), size.height()};
    }
    Rect dialogUnitsToPixels(WindowHandle dialog, const DialogRect& rect) override
    {
        return DialogRectToPixels(rect, DialogFontBaseUnits(Dialog(dialog).widget().font()));
    }
    // The widgets, made in the template's order, take their IDs from it.
    std::vector<ShownControl> controls(WindowHandle dialog) override
    {
        const DialogTemplate& source = *system_.templateOf(dialog);
        std::vector<ShownControl> shown;
        for (const QWidget* widget : Dialog(dialog).clientArea().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const std::size_t index = shown.size();
            const QRect at = widget->geometry();
            shown.push_back({index < source.controls.size() ? source.controls[index].id : 0,
                             {at.left(), at.top(), at.left() + at.width(), at.top() + at.height()},
                             WidgetText(widget)});
        }
        return shown;
    }
    // The actions, made in the menu template's order, take their commands from it.
    std::vector<ShownMenuPopup> menu(WindowHandle dialog) override
    {
        const MenuTemplate& source = *system_.menuOf(dialog);
        std::vector<ShownMenuPopup> popups;
        for (const QAction* popup : MenuBar(dialog)->actions()) {
            const auto& items = source.popups[popups.size()].items;
            ShownMenuPopup& shown = popups.emplace_back(ShownMenuPopup{Text(popup->text()), {}});
            for (const QAction* item : popup->menu()->actions())
                shown.items.push_back(
                    {Text(item->text()), shown.items.size() < items.size() ? items[shown.items.size()].commandId : 0});
        }
        return popups;
    }
    std::u16string shownText(WindowHandle dialog, int id) override { return WidgetText(Item(dialog, id)); }
    void changeShownText(WindowHandle dialog, int id, std::u16string_view text) override
    {
        QWidget* widget = Item(dialog, id);
        widget->setProperty(TextProperty(widget), QString::fromStdU16String(std::u16string(text)));
    }
    bool isEnabled(WindowHandle dialog, int id) override { return Item(dialog, id)->isEnabled(); }
    // The window's focus widget, which it has whether or not it is the active window.
    int focusedItem(WindowHandle dialog) override
    {
        const QWidget* focus = Dialog(dialog).widget().focusWidget();
        for (const ShownControl& control : controls(dialog))
            if (focus != nullptr && Item(dialog, control.id) == focus)
                return control.id;
        return 0;
    }
    std::u16string selectedText(WindowHandle dialog, int id) override
    {
        if (const auto* line = ItemOf<QLineEdit>(dialog, id))
            return Text(line->selectedText());
        if (const auto* edit = ItemOf<QPlainTextEdit>(dialog, id))
            return Text(edit->textCursor().selectedText());
        return {};
    }
    bool isShown(WindowHandle dialog, int id) override { return !Item(dialog, id)->isHidden(); }
    std::vector<std::u16string> listEntries(WindowHandle dialog, int id) override
    {
        std::vector<std::u16string> entries;
        const auto* list = ItemOf<QListWidget>(dialog, id);
        for (int i = 0; i < list->count(); ++i)
            entries.push_back(Text(list->item(i)->text()));
        return entries;
    }
    int listSelection(WindowHandle dialog, int id) override { return ItemOf<QListWidget>(dialog, id)->currentRow(); }
    std::u16string itemTip(WindowHandle dialog, int id) override { return Text(Item(dialog, id)->toolTip()); }
    std::u16string listEntryTip(WindowHandle dialog, int id, int index) override
    {
        return Text(ItemOf<QListWidget>(dialog, id)->item(index)->toolTip());
    }
    std::vector<std::u16string> comboEntries(WindowHandle dialog, int id) override
    {
        std::vector<std::u16string> entries;
        const auto* combo = ItemOf<QComboBox>(dialog, id);
        for (int i = 0; i < combo->count(); ++i)
            entries.push_back(Text(combo->itemText(i)));
        return entries;
    }
    // What a user sees: equal advances, not Qt's guess at the font's pitch, which depends on the
    // fonts installed.
    bool drawsFixedPitch(WindowHandle dialog, int id) override
    {
        const QFontMetrics metrics(Item(dialog, id)->font());
        const int width = metrics.horizontalAdvance(QLatin1Char('0'));
        const QString glyphs = QStringLiteral("iW.m 9F");
        return width > 0 && std::all_of(glyphs.begin(), glyphs.end(), [&](QChar glyph) {
                   return metrics.horizontalAdvance(glyph) == width;
               });
    }
    bool drawsWithDialogFont(WindowHandle dialog, int id) override
    {
        return Item(dialog, id)->font() == Dialog(dialog).widget().font();
    }
    bool drawsInAlarmColour(WindowHandle dialog, int id) override
    {
        const QImage shown = Item(dialog, id)->grab().toImage();
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                if (IsAlarmRed(qRed(pixel), qGreen(pixel), qBlue(pixel)))
                    return true;
            }
        }
        return false;
    }
    // The palette's colours for the control's kind, in the group of its state: a label's text on
    // the window, an edit's or a list's on its base, a button's on the button.
    TextColours textColours(WindowHandle dialog, int id) override
    {
        const QWidget* widget = Item(dialog, id);
        const QPalette& palette = widget->palette();
        const QPalette::ColorGroup group = widget->isEnabled() ? QPalette::Active : QPalette::Disabled;
        auto roles = std::pair{QPalette::WindowText, QPalette::Window};
        if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
            || qobject_cast<const QListWidget*>(widget))
            roles = {QPalette::Text, QPalette::Base};
        else if (qobject_cast<const QPushButton*>(widget) || qobject_cast<const QComboBox*>(widget))
            roles = {QPalette::ButtonText, QPalette::Button};
        const auto colour = [&](QPalette::ColorRole role) {
            const QColor shown = palette.color(group, role);
            return Rgb{static_cast<std::uint8_t>(shown.red()), static_cast<std::uint8_t>(shown.green()),
                       static_cast<std::uint8_t>(shown.blue())};
        };
        return {colour(roles.first), colour(roles.second)};
    }
    DrawnImage drawnImage(WindowHandle dialog, int id) override
    {
        const QImage shown = Item(dialog, id)->grab().toImage();
        const QRgb background = Dialog(dialog).widget().palette().color(QPalette::Base).rgb();
        DrawnImage image{{shown.width(), shown.height()}, {}};
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                image.shades.push_back((pixel & 0xFFFFFF) == 0   ? Shade::Ink
                                           : pixel == background ? Shade::Background
                                                                 : Shade::Other);
            }
        }
        return image;
    }
    std::uint32_t dialogPixel(WindowHandle dialog, int x, int y) override
    {
        return Dialog(dialog).clientArea().grab().toImage().pixel(x, y);
    }
    std::uint32_t inkColour() override { return 0xFF000000; }

    bool takesInput(WindowHandle dialog) override
    {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal == nullptr || modal == &Dialog(dialog).widget();
    }
    bool isOwnedBy(WindowHandle dialog, WindowHandle owner) override
    {
        return Dialog(dialog).widget().parentWidget() == &Dialog(owner).widget();
    }
    void whenMessageBoxShown(WindowHandle owner, std::function<void(const ShownMessageBox&)> action) override
    {
        whenTrue(
            owner, [] { return OpenMessageBox() != nullptr; },
            [owner, action] {
                const QMessageBox* box = OpenMessageBox();
                action({Text(box->text()), Text(box->windowTitle()), box->icon() == QMessageBox::Warning,
                        box->parentWidget() == &Dialog(owner).widget()});
            });
    }
    void answerMessageBox(WindowHandle) override
    {
        QMessageBox* box = OpenMessageBox();
        QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
    }
    ShownMessageBox lastMessageBox(WindowHandle) override
    {
        ADD_FAILURE() << "a Qt message box is asked while it is open";
        return {};
    }

    std::u16string shownLineBreak() override { return u"\n"; }
    bool isOwnNotification(std::uint32_t, WParam) override { return false; }
};

} // namespace

std::unique_ptr<WindowDriver> QtBackend::MakeDriver() { return std::make_unique<QtWindowDriver>(); }

} // namespace platform::qt
