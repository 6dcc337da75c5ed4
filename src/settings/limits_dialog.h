// The Limits dialog: edits the watch's stored rules (settings/stored_limits.h) for the parameter
// table in use. Each parameter in use has a low, a high and a deadband edit: a low limit alone
// is healthy above it, a high one alone healthy below it, both a range; no bound is no limit,
// and an empty deadband is none. The rows of parameters beyond the table's count are disabled
// and their stored limits kept. The silence time is in minutes, empty or 0 for none. OK stores
// nothing until every field is a number in the C locale's form and every row a limit the watch
// takes; the first field that is not is told and marked. The caller rebuilds its watch after OK.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/window.h"

#include <cstdint>

struct DecoderContext;

namespace settings {

// Runs dialog 106 modally for the table in context: 1 after OK (the limits of the parameters in
// use and the silence time stored), 0 after Cancel, -1 when the dialog cannot be made.
int RunLimitsDialog(platform::WindowHandle owner, platform::InstanceHandle instance, const DecoderContext& context);

// WM_INITDIALOG's lParam is the const DecoderContext* whose table the dialog shows, kept until
// the dialog ends (one Limits dialog is open at a time).
std::intptr_t LimitsDialogProc(platform::WindowHandle dialog, std::uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);

} // namespace settings
