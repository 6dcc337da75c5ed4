#include "platform/window/qt/qt_window_system.h"

#include <QApplication>

namespace platform::qt {

QtApplication::QtApplication(int& argc, char** argv) : application_(std::make_unique<QApplication>(argc, argv)) {}

QtApplication::~QtApplication() = default;

std::intptr_t QtWindowSystem::runModal(const DialogTemplate& dialog, const MenuTemplate* menu, WindowHandle owner,
                                       DialogProc procedure, LParam initParam)
{
    QtDialog window(dialog, menu, dynamic_cast<QtDialog*>(owner), procedure);
    return window.run(initParam);
}

} // namespace platform::qt
