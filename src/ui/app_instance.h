// The instance handle the program's entry point receives, kept for running the dialogs of its
// templates.
#pragma once

#include "platform/window/dialog.h"

void KeepAppInstance(platform::InstanceHandle instance);
platform::InstanceHandle AppInstance();
