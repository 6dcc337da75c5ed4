#include "platform/window/win32/list_tips.h"

#include <windows.h>

#include <commctrl.h>

namespace platform::win32 {

namespace {

void AddTooltip(HWND dialog, HWND list)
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
    tool.uId = reinterpret_cast<UINT_PTR>(list);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 600); // long tips wrap
}

} // namespace

void ListTips::set(void* dialog, void* list, int index, std::wstring text)
{
    auto [entry, added] = tips_.try_emplace(list);
    if (added)
        AddTooltip(static_cast<HWND>(dialog), static_cast<HWND>(list));
    std::vector<std::wstring>& tips = entry->second;
    const auto at = static_cast<std::size_t>(index);
    if (tips.size() <= at)
        tips.resize(at + 1);
    tips[at] = std::move(text);
}

const wchar_t* ListTips::tipAt(void* list, int x, int y) const
{
    const auto entry = tips_.find(list);
    if (entry == tips_.end())
        return nullptr;
    const auto found = static_cast<DWORD>(SendMessageW(static_cast<HWND>(list), LB_ITEMFROMPOINT, 0,
                                                       MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))));
    const std::size_t index = LOWORD(found);
    if (HIWORD(found) != 0 || index >= entry->second.size() || entry->second[index].empty())
        return nullptr;
    return entry->second[index].c_str();
}

bool ListTips::answer(void* notification)
{
    auto* asked = static_cast<NMTTDISPINFOW*>(notification);
    if (asked->hdr.code != TTN_GETDISPINFOW)
        return false;
    void* const list = reinterpret_cast<void*>(asked->hdr.idFrom);
    if (tips_.count(list) == 0)
        return false;
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(static_cast<HWND>(list), &pointer);
    const wchar_t* tip = tipAt(list, pointer.x, pointer.y);
    asked->lpszText = const_cast<wchar_t*>(tip != nullptr ? tip : L"");
    return true;
}

} // namespace platform::win32
