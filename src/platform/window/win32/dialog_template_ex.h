// Our dialog templates in the system's extended in-memory format (a DLGTEMPLATEEX header and one
// DLGITEMTEMPLATEEX per control), for DialogBoxIndirectParamW.
#pragma once

#include "platform/window/dialog_template.h"

#include <cstdint>
#include <vector>

namespace platform::win32 {

// The template as 16-bit words: texts in UTF-16, the controls' classes as the predefined class
// atoms, each control starting on a 32-bit boundary counted from the first word, the font when
// the style has DS_SETFONT, and no menu (the window attaches its own). The vector's storage is
// aligned for any type, so its data can be handed to the system as it is.
std::vector<std::uint16_t> BuildExtendedDialogTemplate(const DialogTemplate& dialog);

} // namespace platform::win32
