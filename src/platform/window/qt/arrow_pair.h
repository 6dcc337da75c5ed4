// A vertical scroll bar that is only a pair of arrows: pressing the upper arrow reports
// SB_LINEUP, the lower one SB_LINEDOWN, repeated while it is held, and releasing it reports
// SB_ENDSCROLL. It keeps no range or position.
#pragma once

#include "platform/window/window.h"

#include <QTimer>
#include <QWidget>

#include <functional>

namespace platform::qt {

class ArrowPair : public QWidget {
public:
    using Report = std::function<void(WParam request)>;

    ArrowPair(QWidget* parent, Report report);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Arrow { None, Up, Down };
    QRect arrowRect(Arrow arrow) const;

    Report report_;
    Arrow pressed_ = Arrow::None;
    QTimer repeat_;
};

} // namespace platform::qt
