#include "support/qt_test_window_system.h"

#include <QDialog>
#include <QTimer>

#include <memory>

namespace platform::qt {

void WhenTrue(QObject* owner, std::function<bool()> condition, std::function<void()> action,
              std::function<void()> onGiveUp, int maxLooks)
{
    auto* timer = new QTimer(owner);
    auto looks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        if (condition()) {
            timer->deleteLater();
            timer->stop();
            action();
        } else if (++*looks >= maxLooks) {
            timer->deleteLater();
            timer->stop();
            onGiveUp();
        }
    });
    timer->start(5);
}

bool IsShown(QtDialog& dialog) { return dialog.widget().isVisible(); }

void WhenTrue(QtDialog& dialog, std::function<bool()> condition, std::function<void()> action,
              std::function<void()> onGiveUp)
{
    WhenTrue(&dialog.widget(), std::move(condition), std::move(action), std::move(onGiveUp));
}

} // namespace platform::qt
