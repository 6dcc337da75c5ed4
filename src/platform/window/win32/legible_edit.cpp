#include "platform/window/win32/legible_edit.h"

#include <string>

#include <windows.h>

namespace platform::win32 {

namespace {

constexpr wchar_t SystemProcedureProperty[] = L"KorvaleSystemEditProcedure";

WNDPROC SystemProcedure(HWND edit) { return reinterpret_cast<WNDPROC>(GetPropW(edit, SystemProcedureProperty)); }

std::wstring Text(HWND edit)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A multi-line edit wraps its text and keeps its end in view, as appending leaves the caret
// there; a one-line edit holds its line at the top, to the left or to the right.
void DrawText(HWND edit, HDC context, RECT area)
{
    const LONG style = GetWindowLongW(edit, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(edit, GWL_EXSTYLE);
    const auto margins = static_cast<DWORD>(SendMessageW(edit, EM_GETMARGINS, 0, 0));
    area.left += LOWORD(margins);
    area.right -= HIWORD(margins);
    const std::wstring text = Text(edit);
    const int length = static_cast<int>(text.size());
    if ((style & ES_MULTILINE) != 0) {
        const UINT format = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS;
        RECT needed = area;
        ::DrawTextW(context, text.c_str(), length, &needed, format | DT_CALCRECT);
        const LONG over = (needed.bottom - needed.top) - (area.bottom - area.top);
        if (over > 0)
            area.top -= over;
        ::DrawTextW(context, text.c_str(), length, &area, format);
        return;
    }
    const bool right = (style & ES_RIGHT) != 0 || (exStyle & WS_EX_RIGHT) != 0;
    ::DrawTextW(context, text.c_str(), length, &area, DT_SINGLELINE | DT_NOPREFIX | (right ? DT_RIGHT : DT_LEFT));
}

void PaintDisabled(HWND edit)
{
    PAINTSTRUCT paint{};
    const HDC context = BeginPaint(edit, &paint);
    RECT client{};
    GetClientRect(edit, &client);
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        GetParent(edit), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context), reinterpret_cast<LPARAM>(edit)));
    FillRect(context, &client, brush != nullptr ? brush : GetSysColorBrush(COLOR_3DFACE));
    SetBkMode(context, TRANSPARENT);
    const HGDIOBJ dialogFont = SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    DrawText(edit, context, client);
    SelectObject(context, dialogFont);
    EndPaint(edit, &paint);
}

LRESULT CALLBACK LegibleEditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC system = SystemProcedure(edit);
    if (message == WM_PAINT && !IsWindowEnabled(edit)) {
        PaintDisabled(edit);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(system));
        RemovePropW(edit, SystemProcedureProperty);
    }
    return CallWindowProcW(system, edit, message, wParam, lParam);
}

} // namespace

void DrawDisabledTextAsTheDialogSays(void* edit)
{
    const HWND window = static_cast<HWND>(edit);
    const LONG_PTR system = GetWindowLongPtrW(window, GWLP_WNDPROC);
    SetPropW(window, SystemProcedureProperty, reinterpret_cast<HANDLE>(system));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LegibleEditProcedure));
}

} // namespace platform::win32
