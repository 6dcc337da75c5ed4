// The tips of controls on Win32: one tooltip control per control, whose one tool is the whole
// control and whose text the dialog gives when the tooltip asks (TTN_GETDISPINFOW): for a list
// box the tip of the entry under the pointer, for any other control its one tip. The tooltips
// are owned by the dialog and go with it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform::win32 {

class ControlTips {
public:
    // HWNDs: the dialog and one of its list boxes.
    void setEntryTip(void* dialog, void* list, int index, std::wstring text);
    // HWNDs: the dialog and one of its controls, whose tip is the same wherever the pointer rests.
    void setControlTip(void* dialog, void* control, std::wstring text);
    // A WM_NOTIFY of the dialog (its lParam): true when it was a tooltip asking for a control's
    // tip, which is then given.
    bool answer(void* notification);
    // The tip at a point of the control's client area, as the tooltip is given it (nullptr where
    // no tip lies: a list entry without one, a control whose tip is empty).
    const wchar_t* tipAt(void* control, int x, int y) const;

private:
    struct Tips {
        bool byEntry = false;            // a list box's, by entry
        std::vector<std::wstring> texts; // by entry; the control's one tip otherwise
    };
    Tips& tipsOf(void* dialog, void* control);

    std::map<void*, Tips> tips_; // by control
};

} // namespace platform::win32
