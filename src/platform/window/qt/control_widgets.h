// The widget that stands for each control class of a dialog template.
#pragma once

#include "platform/window/dialog_template.h"
#include "platform/window/dialog_units.h"
#include "platform/window/window.h"

#include <QWidget>

#include <cstdint>
#include <functional>

namespace platform::qt {

// How a widget reports what the user did: the message and its wParam (WM_COMMAND with the
// control's ID and a notification code, or WM_VSCROLL with a request).
using Notify = std::function<void(std::uint32_t message, WParam wParam)>;

// Static: a label (left or centred, words wrapped) or, for SS_BLACKFRAME, a black frame. Button: a
// push button. Edit: a single-line edit, or for ES_MULTILINE a wrapping plain-text edit that
// leaves Enter and Escape to the dialog; right-aligned for ES_RIGHT or WS_EX_RIGHT. ListBox: a
// list that notifies LBN_SELCHANGE under LBS_NOTIFY. ComboBox: a drop-down list that notifies
// CBN_SELCHANGE, its list as tall as the template's height allows. ScrollBar: a pair of arrows.
// A disabled edit shows its text in the grey RGB(109, 109, 109) on RGB(240, 240, 240) (4.54:1).
// `text` is the template's text in the user's language. Geometry, visibility, enabling and focus
// are left to the caller.
QWidget* MakeControlWidget(const ControlTemplate& source, const QString& text, QWidget& parent, BaseUnits units,
                           Notify notify);

} // namespace platform::qt
