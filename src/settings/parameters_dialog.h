// The Parameters dialog: edits the 21 stored settings of the parameter table (NumParameters and
// each parameter's name, offset, multiplier and units). It works on the settings only; the
// caller reloads the table after OK. OK stores nothing until the number of parameters is a
// whole number from 1 to 5 and every offset and multiplier a number in the C locale's form
// that a setting holds whole; the first field that is not is told and marked.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/window.h"

#include <cstdint>

namespace settings {

inline constexpr char NumParametersMessage[] = "Number of parameters must be between 1 and %d.";

// Runs dialog 105 modally: 1 after OK (all 21 settings stored), 0 after Cancel, -1 when the
// dialog cannot be made.
int RunParametersDialog(platform::WindowHandle owner, platform::InstanceHandle instance);

std::intptr_t ParametersDialogProc(platform::WindowHandle dialog, std::uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam);

// Sets the edit to the stored setting; 1 when it was read, 0 when the edit was emptied instead.
int LoadEditFromSetting(platform::WindowHandle dialog, const char* setting, int editId);
// Stores the edit's text (at most its first 29 bytes) as typed; WriteSetting's result.
int SaveEditToSetting(platform::WindowHandle dialog, const char* setting, int editId);

} // namespace settings
