// Disabled edits that stay legible. The system draws a disabled edit's text in its grey
// (COLOR_GRAYTEXT) whatever colour the dialog gives it, and the classic palette Wine uses puts
// that grey at 2.2:1 on the dialog's face. An edit given to DrawDisabledTextAsTheDialogSays
// draws itself while it is disabled: the background the dialog's WM_CTLCOLORSTATIC answer
// gives, and its text in the colour that answer sets (the dialog picks one that reads well), at
// the edit's own margins, alignment and font. Enabled, it is the system's edit as before.
#pragma once

namespace platform::win32 {

// The edit (an HWND) draws itself so from now on, until it is destroyed.
void DrawDisabledTextAsTheDialogSays(void* edit);

} // namespace platform::win32
