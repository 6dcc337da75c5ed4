#include "platform/window/win32/win32_window_system.h"

namespace platform::win32 {

std::intptr_t Win32WindowSystem::runModal(const DialogTemplate& dialog, const MenuTemplate* menu, WindowHandle owner,
                                          DialogProc procedure, LParam initParam)
{
    Win32Dialog window(dialog, menu, dynamic_cast<Win32Dialog*>(owner), procedure);
    return window.run(initParam);
}

} // namespace platform::win32
