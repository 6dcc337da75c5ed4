#include "platform/window/win32/control_tips.h"

#include <windows.h>

#include <commctrl.h>

namespace platform::win32 {

namespace {

void AddTooltip(HWND dialog, HWND control)
{
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    const HWND tooltip =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (tooltip == nullptr)
        return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 600); // long tips wrap
}

} // namespace

ControlTips::Tips& ControlTips::tipsOf(void* dialog, void* control)
{
    auto [entry, added] = tips_.try_emplace(control);
    if (added)
        AddTooltip(static_cast<HWND>(dialog), static_cast<HWND>(control));
    return entry->second;
}

void ControlTips::setEntryTip(void* dialog, void* list, int index, std::wstring text)
{
    Tips& tips = tipsOf(dialog, list);
    tips.byEntry = true;
    const auto at = static_cast<std::size_t>(index);
    if (tips.texts.size() <= at)
        tips.texts.resize(at + 1);
    tips.texts[at] = std::move(text);
}

void ControlTips::setControlTip(void* dialog, void* control, std::wstring text)
{
    Tips& tips = tipsOf(dialog, control);
    tips.texts.assign(1, std::move(text));
}

const wchar_t* ControlTips::tipAt(void* control, int x, int y) const
{
    const auto entry = tips_.find(control);
    if (entry == tips_.end())
        return nullptr;
    std::size_t index = 0;
    if (entry->second.byEntry) {
        const auto found = static_cast<DWORD>(SendMessageW(static_cast<HWND>(control), LB_ITEMFROMPOINT, 0,
                                                           MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))));
        if (HIWORD(found) != 0)
            return nullptr;
        index = LOWORD(found);
    }
    const std::vector<std::wstring>& texts = entry->second.texts;
    if (index >= texts.size() || texts[index].empty())
        return nullptr;
    return texts[index].c_str();
}

bool ControlTips::answer(void* notification)
{
    auto* asked = static_cast<NMTTDISPINFOW*>(notification);
    if (asked->hdr.code != TTN_GETDISPINFOW)
        return false;
    void* const control = reinterpret_cast<void*>(asked->hdr.idFrom);
    if (tips_.count(control) == 0)
        return false;
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(static_cast<HWND>(control), &pointer);
    const wchar_t* tip = tipAt(control, pointer.x, pointer.y);
    asked->lpszText = const_cast<wchar_t*>(tip != nullptr ? tip : L"");
    return true;
}

} // namespace platform::win32
