#include "platform/qt/qt_window_system.h"

namespace platform::qt {

std::intptr_t QtWindowSystem::runModal(const DialogTemplate& dialog, const MenuTemplate* menu, WindowHandle owner,
                                       DialogProc procedure, LParam initParam)
{
    QtDialog window(dialog, menu, dynamic_cast<QtDialog*>(owner), procedure);
    return window.run(initParam, onDialogReady);
}

} // namespace platform::qt
