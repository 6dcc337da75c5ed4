// Modal dialogs from the system's dialog manager (user32), their drawing through gdi32.
// Everything but posting runs on the thread that runs the dialogs.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/win32/win32_dialog.h"

namespace platform::win32 {

class Win32WindowSystem : public WindowSystem {
public:
    std::intptr_t runModal(const DialogTemplate& dialog, const MenuTemplate* menu, WindowHandle owner,
                           DialogProc procedure, LParam initParam) override;
};

} // namespace platform::win32
