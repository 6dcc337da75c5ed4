#include "support/win32_window_probe.h"

#include "platform/core/win32/wide_text.h"

#include <map>
#include <utility>
// After our headers: the system's macros share the names of some of our constants.
#include <windows.h>

#include <commctrl.h>

namespace win32probe {

namespace {

HWND Handle(void* window) { return static_cast<HWND>(window); }

std::u16string FromWide(std::wstring_view wide) { return std::u16string(wide.begin(), wide.end()); }

// A text of the given length in units, read by `read` into a buffer with room for its NUL.
template <typename Read> std::u16string ReadText(std::size_t length, Read read)
{
    std::wstring text(length + 1, L'\0');
    text.resize(static_cast<std::size_t>(read(text.data(), static_cast<int>(text.size()))));
    return FromWide(text);
}

std::u16string ClassName(HWND window)
{
    wchar_t name[64] = {};
    return FromWide(std::wstring_view(name, static_cast<std::size_t>(GetClassNameW(window, name, 64))));
}

std::u16string MenuText(HMENU menu, UINT position)
{
    const int length = GetMenuStringW(menu, position, nullptr, 0, MF_BYPOSITION);
    return ReadText(static_cast<std::size_t>(length), [&](wchar_t* buffer, int size) {
        return GetMenuStringW(menu, position, buffer, size, MF_BYPOSITION);
    });
}

template <UINT CountMessage, UINT LengthMessage, UINT TextMessage> std::vector<std::u16string> Entries(HWND control)
{
    std::vector<std::u16string> entries;
    const auto count = static_cast<WPARAM>(SendMessageW(control, CountMessage, 0, 0));
    for (WPARAM i = 0; i < count; ++i) {
        const auto length = static_cast<std::size_t>(SendMessageW(control, LengthMessage, i, 0));
        entries.push_back(ReadText(length, [&](wchar_t* buffer, int) {
            return static_cast<int>(SendMessageW(control, TextMessage, i, reinterpret_cast<LPARAM>(buffer)));
        }));
    }
    return entries;
}

BOOL CALLBACK NoteOwnedBox(HWND window, LPARAM found)
{
    auto& search = *reinterpret_cast<std::pair<HWND, HWND>*>(found);
    if (GetWindow(window, GW_OWNER) == search.first && IsWindowVisible(window) && ClassName(window) == u"#32770") {
        search.second = window;
        return FALSE;
    }
    return TRUE;
}

struct Watch {
    std::function<bool()> condition;
    std::function<void()> action;
    std::function<void()> onGiveUp;
    int looksLeft = 0;
};

std::map<UINT_PTR, Watch>& Watches()
{
    static std::map<UINT_PTR, Watch> watches;
    return watches;
}

void CALLBACK Look(HWND, UINT, UINT_PTR timer, DWORD)
{
    const auto found = Watches().find(timer);
    if (found == Watches().end())
        return;
    const bool holds = found->second.condition();
    if (!holds && --found->second.looksLeft > 0)
        return;
    KillTimer(nullptr, timer);
    const Watch done = std::move(found->second);
    Watches().erase(found);
    (holds ? done.action : done.onGiveUp)();
}

void PostKey(void* window, WPARAM code, bool extended)
{
    const LPARAM flags = extended ? 0x01000000 : 0;
    PostMessageW(Handle(window), WM_KEYDOWN, code, 1 | flags);
    PostMessageW(Handle(window), WM_KEYUP, code, static_cast<LPARAM>(0xC0000001u) | flags);
}

} // namespace

std::vector<ChildWindow> Children(void* dialog)
{
    std::vector<ChildWindow> children;
    for (HWND child = GetWindow(Handle(dialog), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT frame{};
        GetWindowRect(child, &frame);
        MapWindowPoints(nullptr, Handle(dialog), reinterpret_cast<POINT*>(&frame), 2);
        children.push_back({child,
                            GetDlgCtrlID(child),
                            ClassName(child),
                            static_cast<std::uint32_t>(GetWindowLongW(child, GWL_STYLE)),
                            static_cast<std::uint32_t>(GetWindowLongW(child, GWL_EXSTYLE)),
                            {frame.left, frame.top, frame.right, frame.bottom},
                            WindowText(child)});
    }
    return children;
}

platform::Rect DialogUnitsToPixels(void* dialog, const platform::DialogRect& rect)
{
    RECT mapped{rect.x, rect.y, rect.width, rect.height}; // MapDialogRect maps each field on its own
    MapDialogRect(Handle(dialog), &mapped);
    return {mapped.left, mapped.top, mapped.left + mapped.right, mapped.top + mapped.bottom};
}

platform::Size ClientSize(void* window)
{
    RECT client{};
    GetClientRect(Handle(window), &client);
    return {client.right, client.bottom};
}

std::u16string WindowText(void* window)
{
    return ReadText(static_cast<std::size_t>(GetWindowTextLengthW(Handle(window))),
                    [window](wchar_t* buffer, int size) { return GetWindowTextW(Handle(window), buffer, size); });
}

void ReplaceWindowText(void* window, std::u16string_view text)
{
    SetWindowTextW(Handle(window), platform::WideFromUtf16(text).c_str());
}

bool IsShown(void* window) { return IsWindowVisible(Handle(window)) != FALSE; }
bool IsEnabled(void* window) { return IsWindowEnabled(Handle(window)) != FALSE; }
void* OwnerOf(void* window) { return GetWindow(Handle(window), GW_OWNER); }
void* DialogItem(void* dialog, int id) { return GetDlgItem(Handle(dialog), id); }
int ControlId(void* control) { return GetDlgCtrlID(Handle(control)); }

std::u16string SelectedText(void* edit)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(Handle(edit), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::u16string text = WindowText(edit);
    return start < end && end <= text.size() ? text.substr(start, end - start) : std::u16string();
}

std::vector<platform::ShownMenuPopup> MenuOf(void* window)
{
    std::vector<platform::ShownMenuPopup> popups;
    const HMENU bar = GetMenu(Handle(window));
    for (int i = 0; bar != nullptr && i < GetMenuItemCount(bar); ++i) {
        platform::ShownMenuPopup& popup = popups.emplace_back();
        popup.text = MenuText(bar, static_cast<UINT>(i));
        const HMENU items = GetSubMenu(bar, i);
        for (int j = 0; items != nullptr && j < GetMenuItemCount(items); ++j)
            popup.items.push_back({MenuText(items, static_cast<UINT>(j)), static_cast<int>(GetMenuItemID(items, j))});
    }
    return popups;
}

std::vector<std::u16string> ListEntries(void* listBox)
{
    return Entries<LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT>(Handle(listBox));
}

int ListSelection(void* listBox) { return static_cast<int>(SendMessageW(Handle(listBox), LB_GETCURSEL, 0, 0)); }

std::vector<std::u16string> ComboEntries(void* comboBox)
{
    return Entries<CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT>(Handle(comboBox));
}

namespace {

struct TooltipSearch {
    HWND dialog;
    HWND control;
    HWND found = nullptr;
};

BOOL CALLBACK LookForTooltip(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<TooltipSearch*>(data);
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (GetWindow(window, GW_OWNER) != search->dialog || lstrcmpiW(className, TOOLTIPS_CLASSW) != 0)
        return TRUE;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    if (SendMessageW(window, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)) == 0
        || tool.uId != reinterpret_cast<UINT_PTR>(search->control))
        return TRUE;
    search->found = window;
    return FALSE;
}

// The tooltip the dialog owns whose tool is the control, or nullptr.
HWND TooltipOver(HWND dialog, HWND control)
{
    TooltipSearch search{dialog, control};
    EnumThreadWindows(GetCurrentThreadId(), LookForTooltip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// What the dialog gives the tooltip over the control, the pointer at `at` in its client area.
std::u16string TipAt(void* dialog, void* control, POINT at)
{
    const HWND tooltip = TooltipOver(Handle(dialog), Handle(control));
    if (tooltip == nullptr)
        return {};
    ClientToScreen(Handle(control), &at);
    SetCursorPos(at.x, at.y);
    NMTTDISPINFOW asked{};
    asked.hdr.hwndFrom = tooltip;
    asked.hdr.idFrom = reinterpret_cast<UINT_PTR>(control);
    asked.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(Handle(dialog), WM_NOTIFY, asked.hdr.idFrom, reinterpret_cast<LPARAM>(&asked));
    const std::wstring_view tip = asked.lpszText != nullptr ? asked.lpszText : L"";
    return std::u16string(tip.begin(), tip.end());
}

} // namespace

std::u16string ListEntryTip(void* dialog, void* listBox, int index)
{
    const platform::Rect entry = ListItemRect(listBox, index);
    return TipAt(dialog, listBox, {(entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2});
}

std::u16string ControlTip(void* dialog, void* control)
{
    RECT client{};
    GetClientRect(Handle(control), &client);
    return TipAt(dialog, control, {(client.left + client.right) / 2, (client.top + client.bottom) / 2});
}

void PressKey(void* window, platform::Key key)
{
    // The keypad's Enter is an extended key.
    PostKey(window, key == platform::Key::Escape ? VK_ESCAPE : VK_RETURN, key == platform::Key::KeypadEnter);
}

// The arrows of their own block are extended keys.
void PressArrowDown(void* window) { PostKey(window, VK_DOWN, true); }

void ClickAt(void* window, int x, int y)
{
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(Handle(window), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(Handle(window), WM_LBUTTONUP, 0, at);
}

void ClickButton(void* button) { PostMessageW(Handle(button), BM_CLICK, 0, 0); }

void ChooseClose(void* window) { PostMessageW(Handle(window), WM_SYSCOMMAND, SC_CLOSE, 0); }

void GiveFocus(void* dialog, void* control)
{
    SendMessageW(Handle(dialog), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

void* FocusIn(void* dialog)
{
    if (GetActiveWindow() == nullptr && IsWindowEnabled(Handle(dialog)) && IsWindowVisible(Handle(dialog)))
        SetForegroundWindow(Handle(dialog));
    const HWND focus = GetFocus();
    return focus != nullptr && (focus == Handle(dialog) || IsChild(Handle(dialog), focus)) ? focus : dialog;
}

void GiveTheForegroundToTheDesktop() { SetForegroundWindow(GetDesktopWindow()); }

bool ThreadHasActiveWindow() { return GetActiveWindow() != nullptr; }

void TypeAtEnd(void* edit, std::u16string_view text)
{
    const LRESULT end = SendMessageW(Handle(edit), WM_GETTEXTLENGTH, 0, 0);
    SendMessageW(Handle(edit), EM_SETSEL, static_cast<WPARAM>(end), end);
    for (const char16_t unit : text)
        PostMessageW(Handle(edit), WM_CHAR, unit, 1);
}

platform::Rect ListItemRect(void* listBox, int index)
{
    RECT item{};
    SendMessageW(Handle(listBox), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return {item.left, item.top, item.right, item.bottom};
}

std::vector<std::uint32_t> ClientPixels(void* window)
{
    const platform::Size size = ClientSize(window);
    std::vector<std::uint32_t> pixels;
    const HDC context = GetDC(Handle(window));
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x)
            pixels.push_back(GetPixel(context, x, y));
    }
    ReleaseDC(Handle(window), context);
    return pixels;
}

void PaintNow(void* window) { RedrawWindow(Handle(window), nullptr, nullptr, RDW_UPDATENOW); }

std::vector<std::uint32_t> ClientPixelsCopied(void* window)
{
    const platform::Size size = ClientSize(window);
    std::vector<std::uint32_t> pixels;
    if (size.width <= 0 || size.height <= 0)
        return pixels;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.width;
    info.bmiHeader.biHeight = -size.height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(Handle(window));
    const HDC copy = CreateCompatibleDC(screen);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(copy, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        const HGDIOBJ previous = SelectObject(copy, bitmap);
        BitBlt(copy, 0, 0, size.width, size.height, screen, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* row = static_cast<const std::uint32_t*>(bits); // 0x00RRGGBB
        const std::size_t count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
        for (std::size_t i = 0; i < count; ++i)
            pixels.push_back(RGB((row[i] >> 16) & 0xFF, (row[i] >> 8) & 0xFF, row[i] & 0xFF));
        SelectObject(copy, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(copy);
    ReleaseDC(Handle(window), screen);
    return pixels;
}

std::uint32_t PixelAt(void* window, int x, int y)
{
    const HDC context = GetDC(Handle(window));
    const COLORREF pixel = GetPixel(context, x, y);
    ReleaseDC(Handle(window), context);
    return pixel;
}

std::uint32_t WindowBackgroundColour() { return GetSysColor(COLOR_WINDOW); }

void* OwnedMessageBox(void* owner)
{
    std::pair<HWND, HWND> search{Handle(owner), nullptr};
    EnumThreadWindows(GetCurrentThreadId(), NoteOwnedBox, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

// The text of a message box is the static control with the ID 0xFFFF.
std::u16string MessageBoxText(void* box)
{
    const HWND text = GetDlgItem(Handle(box), 0xFFFF);
    return text == nullptr ? std::u16string() : WindowText(text);
}

// The icon is the box's static control that shows one.
bool ShowsWarningIcon(void* box)
{
    const auto warning = reinterpret_cast<LPARAM>(LoadIcon(nullptr, IDI_WARNING)); // shared: one handle
    for (HWND child = GetWindow(Handle(box), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassName(child) == u"Static" && SendMessageW(child, STM_GETICON, 0, 0) == warning)
            return true;
    }
    return false;
}

std::vector<int> GlyphAdvances(void* control, std::u16string_view characters)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageW(Handle(control), WM_GETFONT, 0, 0));
    if (font == nullptr || GetObjectType(font) != OBJ_FONT)
        return {};
    std::vector<int> advances;
    const HDC context = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(context, font);
    for (const char16_t character : characters) {
        const wchar_t one = static_cast<wchar_t>(character);
        SIZE extent{};
        GetTextExtentPoint32W(context, &one, 1, &extent);
        advances.push_back(extent.cx);
    }
    SelectObject(context, previous);
    DeleteDC(context);
    return advances;
}

bool DrawsWithFontOf(void* control, void* other)
{
    return SendMessageW(Handle(control), WM_GETFONT, 0, 0) == SendMessageW(Handle(other), WM_GETFONT, 0, 0);
}

void WhenTrue(std::function<bool()> condition, std::function<void()> action, std::function<void()> onGiveUp,
              int maxLooks)
{
    const UINT_PTR timer = SetTimer(nullptr, 0, 5, Look);
    Watches()[timer] = {std::move(condition), std::move(action), std::move(onGiveUp), maxLooks};
}

} // namespace win32probe
