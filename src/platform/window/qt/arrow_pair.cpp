#include "platform/window/qt/arrow_pair.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace platform::qt {

namespace {

// The delays of a held arrow, as scroll bars repeat.
constexpr int FirstRepeatMs = 500;
constexpr int RepeatMs = 50;

} // namespace

ArrowPair::ArrowPair(QWidget* parent, Report report) : QWidget(parent), report_(std::move(report))
{
    repeat_.setTimerType(Qt::PreciseTimer);
    connect(&repeat_, &QTimer::timeout, this, [this] {
        repeat_.setInterval(RepeatMs);
        report_(pressed_ == Arrow::Up ? SB_LINEUP : SB_LINEDOWN);
    });
}

QRect ArrowPair::arrowRect(Arrow arrow) const
{
    const int half = height() / 2;
    return arrow == Arrow::Up ? QRect(0, 0, width(), half) : QRect(0, half, width(), height() - half);
}

void ArrowPair::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const Arrow arrow : {Arrow::Up, Arrow::Down}) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = arrowRect(arrow);
        button.state |= pressed_ == arrow ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
        QStyleOption indicator = button;
        indicator.rect = button.rect.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(arrow == Arrow::Up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &indicator, &painter, this);
    }
}

void ArrowPair::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || pressed_ != Arrow::None)
        return;
    pressed_ = arrowRect(Arrow::Up).contains(event->position().toPoint()) ? Arrow::Up : Arrow::Down;
    update();
    report_(pressed_ == Arrow::Up ? SB_LINEUP : SB_LINEDOWN);
    repeat_.start(FirstRepeatMs);
}

void ArrowPair::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || pressed_ == Arrow::None)
        return;
    repeat_.stop();
    pressed_ = Arrow::None;
    update();
    report_(SB_ENDSCROLL);
}

} // namespace platform::qt
