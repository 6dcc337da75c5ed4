// Modal dialogs as Qt widgets. A QApplication must exist; everything but posting runs on its
// thread.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/qt/qt_dialog.h"

#include <memory>

class QApplication;

namespace platform::qt {

// The Qt application of the program: made first in main(), gone last. Qt keeps argc and argv.
class QtApplication {
public:
    QtApplication(int& argc, char** argv);
    ~QtApplication();
    QtApplication(const QtApplication&) = delete;
    QtApplication& operator=(const QtApplication&) = delete;

private:
    std::unique_ptr<QApplication> application_;
};

class QtWindowSystem : public WindowSystem {
public:
    std::intptr_t runModal(const DialogTemplate& dialog, const MenuTemplate* menu, WindowHandle owner,
                           DialogProc procedure, LParam initParam) override;
};

} // namespace platform::qt
