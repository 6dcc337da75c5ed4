// The tips of list box entries on Win32: one tooltip control per list, whose one tool is the
// whole list and whose text the dialog gives when the tooltip asks (TTN_GETDISPINFOW): the tip
// of the entry under the pointer. The tooltips are owned by the dialog and go with it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform::win32 {

class ListTips {
public:
    // HWNDs: the dialog and one of its list boxes.
    void set(void* dialog, void* list, int index, std::wstring text);
    // A WM_NOTIFY of the dialog (its lParam): true when it was a tooltip asking for a list
    // entry's tip, which is then given.
    bool answer(void* notification);
    // The tip of the entry at a point of the list's client area, as the tooltip is given it
    // (nullptr where no entry with a tip lies).
    const wchar_t* tipAt(void* list, int x, int y) const;

private:
    std::map<void*, std::vector<std::wstring>> tips_; // by list, by entry
};

} // namespace platform::win32
