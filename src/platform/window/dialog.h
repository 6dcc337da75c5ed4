// Modal dialogs built from templates: the program's instance names its templates and the window
// system that builds them (the Qt widgets, or the headless windows).
#pragma once

#include "platform/window/dialog_template.h"
#include "platform/window/window.h"

#include <cstdint>

namespace platform {

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Builds the dialog, sends WM_INITDIALOG with initParam as lParam, dispatches its messages
    // (and every message posted to its owners) to the procedures until endDialog, sends
    // WM_DESTROY, and returns the result given to endDialog. The owner takes no input meanwhile.
    virtual std::intptr_t runModal(const DialogTemplate& dialog, const MenuTemplate* menu, WindowHandle owner,
                                   DialogProc procedure, LParam initParam) = 0;
};

// What the program's entry point receives: its templates and the window system to show them.
struct Instance {
    ResourceTable resources;
    WindowSystem* windowSystem = nullptr;
};
using InstanceHandle = const Instance*;

// Runs the dialog of the given template modally and returns its endDialog result; -1 when there
// is no instance or window system, or the template or its menu is missing.
std::intptr_t DialogBoxParam(InstanceHandle instance, int templateId, WindowHandle owner, DialogProc procedure,
                             LParam initParam);

} // namespace platform
