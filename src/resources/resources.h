// The receiver's dialog templates (103 main window with menu 102, 104 About box, 105 Parameters
// dialog, 106 Limits dialog) and its menu, as data. Texts are UTF-8.
#pragma once

#include "platform/window/dialog_template.h"
#include "resources/resource_ids.h"

namespace resources {

extern const platform::DialogTemplate MainDialogTemplate;
extern const platform::DialogTemplate AboutDialogTemplate;
extern const platform::DialogTemplate ParametersDialogTemplate;
extern const platform::DialogTemplate LimitsDialogTemplate;
extern const platform::MenuTemplate MainMenuTemplate;

// All of them, for the program's instance.
const platform::ResourceTable& KorvaleResources();

} // namespace resources
