// The headless dialogs (support/headless_dialog.h) as a backend of the window conformance suite.
#pragma once

#include "support/window_driver.h"

#include <memory>

namespace platform {

struct HeadlessBackend {
    static constexpr WindowCapabilities Capabilities{
        .keyboardFocus = {false, "a headless dialog has no keyboard focus: Enter stands for its default push button"},
        .typing = {false, "a headless edit takes no keys: a test sets the text a user would type"},
        .unicodeWidgets = {false,
                           "a headless control holds the program's Windows-1252 bytes, with no widget to show more"},
        .comboTextIsSelection = {false, "a headless control keeps one text of its own, whatever its entries"},
        .closedComboBoxes = {false,
                             "a headless combo box keeps its template's rectangle, the dropped list's height in it"},
        .modalMessageBoxes = {false, "a headless message box is a record, answered with OK at once"},
        .dialogSurface = {false, "a headless control draws into a canvas of its own, with no dialog around it"},
        .alarmColourInDisabledEdits = {},
        .textColours = {false, "a headless control keeps the name of its text's colour, with nothing drawn"},
        .closeBoxSendsClose = false,
    };

    static std::unique_ptr<WindowDriver> MakeDriver();
};

} // namespace platform
