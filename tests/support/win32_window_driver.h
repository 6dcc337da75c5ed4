// The Win32 backend as a backend of the window conformance suite: the system's own dialogs,
// under Wine with an X display, driven and read through user32 and gdi32
// (support/win32_window_probe.h).
#pragma once

#include "support/window_driver.h"

#include <memory>

namespace platform::win32 {

struct Win32Backend {
    static constexpr WindowCapabilities Capabilities{
        .keyboardFocus = {},
        .typing = {},
        .unicodeWidgets = {},
        .comboTextIsSelection = {},
        .closedComboBoxes = {},
        .modalMessageBoxes = {},
        .dialogSurface = {},
        .alarmColourInDisabledEdits = {},
        .textColours = {},
        .closeBoxSendsClose = true, // the dialog manager turns WM_CLOSE into IDCANCEL
    };

    static std::unique_ptr<WindowDriver> MakeDriver();
};

} // namespace platform::win32
