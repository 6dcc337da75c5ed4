// The Qt dialogs as the tests run them (support/test_window_system.h). A QApplication must exist.
#pragma once

#include "platform/window/qt/qt_dialog.h"

#include "support/test_window_system.h"

#include <QObject>

#include <functional>

namespace platform::qt {

// Looks at `condition` on every turn of the event loop that runs `owner` (every few
// milliseconds) and runs `action` once it holds; gives up with `onGiveUp` after `maxLooks`.
void WhenTrue(QObject* owner, std::function<bool()> condition, std::function<void()> action,
              std::function<void()> onGiveUp, int maxLooks = 12000);

bool IsShown(QtDialog& dialog);
void WhenTrue(QtDialog& dialog, std::function<bool()> condition, std::function<void()> action,
              std::function<void()> onGiveUp);

using QtTestWindowSystem = TestWindowSystem<QtDialog>;

} // namespace platform::qt
