// The program's entry point behind main(): runs the main window until it closes.
#pragma once

#include "platform/window/dialog.h"

// Keeps the instance and runs the main dialog; its result is the process's exit code: 1 (IDOK)
// after a normal end, -1 when the dialog cannot be created.
int WinMain(platform::InstanceHandle instance);
