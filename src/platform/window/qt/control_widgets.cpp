#include "platform/window/qt/control_widgets.h"

#include "platform/window/qt/arrow_pair.h"
#include "platform/window/qt/qt_text.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <algorithm>

namespace platform::qt {

namespace {

// A multi-line edit of a dialog: Enter and Escape belong to the dialog, not to the text.
class MultiLineEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
            event->ignore();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

// Disabled edits only display values, and a value must stay legible: their text is grey 109 on
// a face of grey 240, a contrast of 4.54:1, above the 4.5:1 that text needs. On Qt's own window
// grey (239) the same text would be 4.499:1, just under it.
template <typename Edit> Edit* LegibleWhenDisabled(Edit* edit)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(109, 109, 109));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(240, 240, 240));
    edit->setPalette(palette);
    return edit;
}

} // namespace

QWidget* MakeControlWidget(const ControlTemplate& source, const QString& text, QWidget& parent, BaseUnits units,
                           Notify notify)
{
    const int id = source.id;
    QWidget* const client = &parent;
    switch (source.controlClass) {
    case ControlClass::Static: {
        if ((source.style & SS_TYPEMASK) == SS_BLACKFRAME) {
            auto* frame = new QFrame(client);
            frame->setFrameStyle(QFrame::Box | QFrame::Plain);
            QPalette palette = frame->palette();
            palette.setColor(QPalette::WindowText, Qt::black);
            frame->setPalette(palette);
            return frame;
        }
        if ((source.style & SS_TYPEMASK) == SS_OWNERDRAW)
            return new QWidget(client);
        auto* label = new QLabel(text, client);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        const bool centred = (source.style & SS_TYPEMASK) == SS_CENTER;
        label->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        return label;
    }
    case ControlClass::Button: {
        auto* button = new QPushButton(text, client);
        button->setAutoDefault(false);
        button->setDefault((source.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        QObject::connect(button, &QPushButton::clicked, client,
                         [notify, id] { notify(WM_COMMAND, MakeWParam(id, BN_CLICKED)); });
        return button;
    }
    case ControlClass::Edit: {
        const bool right = (source.style & ES_RIGHT) != 0 || (source.exStyle & WS_EX_RIGHT) != 0;
        if ((source.style & ES_MULTILINE) != 0) {
            auto* edit = new MultiLineEdit(LineBreaksToWidget(text), client);
            edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            edit->setVerticalScrollBarPolicy((source.style & WS_VSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                              : Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setFrameStyle((source.style & WS_BORDER) != 0 ? QFrame::StyledPanel | QFrame::Sunken
                                                                : QFrame::NoFrame);
            if (right)
                edit->document()->setDefaultTextOption(QTextOption(Qt::AlignRight));
            return LegibleWhenDisabled(edit);
        }
        auto* edit = new QLineEdit(text, client);
        edit->setFrame((source.style & WS_BORDER) != 0);
        edit->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return LegibleWhenDisabled(edit);
    }
    case ControlClass::ListBox: {
        auto* list = new QListWidget(client);
        list->setVerticalScrollBarPolicy((source.style & WS_VSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                          : Qt::ScrollBarAlwaysOff);
        list->setFrameStyle((source.style & WS_BORDER) != 0 ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
        if ((source.style & LBS_NOTIFY) != 0) {
            QObject::connect(list, &QListWidget::currentRowChanged, client,
                             [notify, id] { notify(WM_COMMAND, MakeWParam(id, LBN_SELCHANGE)); });
        }
        return list;
    }
    case ControlClass::ComboBox: {
        auto* combo = new QComboBox(client);
        const Rect dropped = DialogRectToPixels(source.rect, units);
        const int listHeight = dropped.bottom - dropped.top - combo->sizeHint().height();
        combo->setMaxVisibleItems(std::max(1, listHeight / std::max(1, QFontMetrics(client->font()).height())));
        QObject::connect(combo, &QComboBox::activated, client,
                         [notify, id] { notify(WM_COMMAND, MakeWParam(id, CBN_SELCHANGE)); });
        return combo;
    }
    case ControlClass::ScrollBar:
        return new ArrowPair(client, [notify](WParam request) { notify(WM_VSCROLL, request); });
    }
    return new QWidget(client);
}

} // namespace platform::qt
