#include "platform/window/win32/win32_dialog.h"

#include "platform/core/win32/wide_text.h"
#include "platform/window/list_order.h"
#include "platform/window/text_contrast.h"
#include "platform/window/win32/dialog_template_ex.h"
#include "platform/window/win32/legible_edit.h"

#include <string>
#include <vector>
// After our headers: the system's macros share the names (and the values) of our constants,
// so from here on the system's spelling is the one in use.
#include <windows.h>

namespace platform::win32 {

namespace {

HWND Handle(void* window) { return static_cast<HWND>(window); }

std::string WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Windows1252FromWide(text);
}

std::string ComboEntryText(HWND combo, int index)
{
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == CB_ERR ? 0 : static_cast<std::size_t>(copied));
    return Windows1252FromWide(text);
}

int Count(HWND control, UINT countMessage) { return static_cast<int>(SendMessageW(control, countMessage, 0, 0)); }

Rgb Colour(COLORREF colour) { return {GetRValue(colour), GetGValue(colour), GetBValue(colour)}; }

bool IsDisabledEdit(HWND control)
{
    wchar_t className[8] = {};
    GetClassNameW(control, className, 8);
    return lstrcmpiW(className, L"Edit") == 0 && !IsWindowEnabled(control);
}

// An index that names an entry, else -1 (which selects nothing).
WPARAM EntryOrNone(int index, int count) { return static_cast<WPARAM>(index >= 0 && index < count ? index : -1); }

} // namespace

// A control's device context from GetDC, clipped to the control: classes with CS_PARENTDC
// (statics among them) would otherwise let the drawing reach over the dialog around them. Texts
// are drawn in the dialog's font.
class GdiCanvas final : public DeviceContext {
public:
    bool holdsContext() const { return context_ != nullptr; }
    bool begin(HWND control, void* dialogFont)
    {
        context_ = GetDC(control);
        if (context_ == nullptr)
            return false;
        RECT client{};
        GetClientRect(control, &client);
        IntersectClipRect(context_, 0, 0, client.right, client.bottom);
        font_ = static_cast<HFONT>(dialogFont);
        return true;
    }
    void end(HWND control)
    {
        ReleaseDC(control, context_);
        context_ = nullptr;
    }

    void fillRect(const Rect& rect, SystemColour) override
    {
        const RECT area{rect.left, rect.top, rect.right, rect.bottom};
        FillRect(context_, &area, GetSysColorBrush(COLOR_WINDOW));
    }
    // The device context's own pen draws: black, one pixel wide.
    void moveTo(int x, int y) override { MoveToEx(context_, x, y, nullptr); }
    void lineTo(int x, int y) override { LineTo(context_, x, y); }
    void drawText(const Rect& box, std::string_view text, TextAlign align) override
    {
        const int saved = SaveDC(context_);
        if (font_ != nullptr)
            SelectObject(context_, font_);
        SetBkMode(context_, TRANSPARENT);
        const Rgb colour = LegibleOn(Colour(GetSysColor(COLOR_WINDOW)), Colour(GetSysColor(COLOR_WINDOWTEXT)));
        SetTextColor(context_, RGB(colour.red, colour.green, colour.blue));
        RECT area{box.left, box.top, box.right, box.bottom};
        const std::wstring shown = WideFromWindows1252(text);
        const UINT side = align == TextAlign::Left ? DT_LEFT : DT_RIGHT;
        DrawTextW(context_, shown.c_str(), static_cast<int>(shown.size()), &area,
                  side | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        RestoreDC(context_, saved);
    }

private:
    HDC context_ = nullptr;
    HFONT font_ = nullptr;
};

// What the dialog manager calls: finds the dialog from the window and hands the message on.
struct DialogManagerBridge {
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_INITDIALOG) {
            SetWindowLongPtrW(window, DWLP_USER, lParam);
            return reinterpret_cast<Win32Dialog*>(lParam)->handleInitDialog(window);
        }
        auto* dialog = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
        return dialog == nullptr || dialog->nativeHandle() == nullptr ? FALSE
                                                                      : dialog->handleMessage(message, wParam, lParam);
    }
};

Win32Dialog::Win32Dialog(const DialogTemplate& dialog, const MenuTemplate* menu, Win32Dialog* owner,
                         DialogProc procedure)
    : template_(dialog), menu_(menu), owner_(owner), procedure_(procedure)
{
}

Win32Dialog::~Win32Dialog()
{
    for (const auto& [id, font] : fontCopies_)
        DeleteObject(static_cast<HFONT>(font));
}

std::intptr_t Win32Dialog::run(LParam initParam)
{
    initParam_ = initParam;
    const std::vector<std::uint16_t> words = BuildExtendedDialogTemplate(template_);
    const HWND owner = owner_ != nullptr ? Handle(owner_->nativeHandle()) : nullptr;
    const INT_PTR result =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), owner,
                                DialogManagerBridge::Procedure, reinterpret_cast<LPARAM>(this));
    window_ = nullptr;
    return result;
}

std::intptr_t Win32Dialog::handleInitDialog(void* window)
{
    window_ = window;
    dialogFont_ = reinterpret_cast<void*>(SendMessageW(Handle(window), WM_GETFONT, 0, 0));
    if (menu_ != nullptr)
        attachMenu();
    for (const ControlTemplate& control : template_.controls) {
        if (control.controlClass == ControlClass::Edit)
            DrawDisabledTextAsTheDialogSays(GetDlgItem(Handle(window), control.id));
    }
    // The focus control's handle (wParam) means nothing to a procedure that knows controls by ID.
    const std::intptr_t focus = procedure_(this, WM_INITDIALOG, 0, initParam_);
    return focus != 0 ? TRUE : FALSE;
}

std::intptr_t Win32Dialog::handleMessage(std::uint32_t message, WParam wParam, LParam lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_VSCROLL:
        return procedure_(this, message, wParam, 0); // lParam: the control's handle, as above
    case WM_CLOSE:
    case WM_TIMER:
        return procedure_(this, message, wParam, lParam);
    case WM_NOTIFY:
        return tips_.answer(reinterpret_cast<void*>(lParam)) ? TRUE : FALSE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        return colourItemText(message, reinterpret_cast<void*>(wParam), reinterpret_cast<void*>(lParam));
    case WM_DESTROY: {
        const std::intptr_t result = procedure_(this, message, wParam, lParam);
        releaseCanvases();
        window_ = nullptr;
        return result;
    }
    default:
        if (message >= WM_APP && message - WM_APP < ProgramMessageCount)
            return procedure_(this, message - WM_APP + WM_USER, wParam, lParam);
        return FALSE;
    }
}

void Win32Dialog::attachMenu()
{
    const HWND window = Handle(window_.load());
    const HMENU bar = CreateMenu();
    for (const MenuPopupTemplate& popup : menu_->popups) {
        const HMENU items = CreatePopupMenu();
        for (const MenuItemTemplate& entry : popup.items)
            AppendMenuW(items, MF_STRING, static_cast<UINT_PTR>(entry.commandId), WideFromUtf8(entry.text).c_str());
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(items), WideFromUtf8(popup.text).c_str());
    }
    SetMenu(window, bar);
    // The menu bar took its height from the client area: the window grows by what the client
    // area lacks of the template's size.
    RECT wanted{0, 0, template_.rect.width, template_.rect.height};
    MapDialogRect(window, &wanted);
    RECT client{};
    GetClientRect(window, &client);
    RECT frame{};
    GetWindowRect(window, &frame);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left + wanted.right - client.right,
                 frame.bottom - frame.top + wanted.bottom - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Dialog::releaseCanvases()
{
    for (auto& [id, canvas] : canvases_) {
        if (canvas->holdsContext())
            canvas->end(Handle(itemHandle(id)));
    }
}

void* Win32Dialog::itemHandle(int id) const
{
    const HWND window = Handle(window_.load());
    return window == nullptr ? nullptr : GetDlgItem(window, id);
}

bool Win32Dialog::post(std::uint32_t message, WParam wParam, LParam lParam)
{
    const HWND window = Handle(window_.load());
    if (window == nullptr || message >= WM_USER + ProgramMessageCount)
        return false;
    const UINT carried = message >= WM_USER ? message - WM_USER + WM_APP : message;
    return PostMessageW(window, carried, wParam, lParam) != FALSE;
}

void Win32Dialog::setTimer(WParam timerId, std::uint32_t periodMs)
{
    if (const HWND window = Handle(window_.load()))
        SetTimer(window, static_cast<UINT_PTR>(timerId), periodMs, nullptr);
}

void Win32Dialog::killTimer(WParam timerId)
{
    if (const HWND window = Handle(window_.load()))
        KillTimer(window, static_cast<UINT_PTR>(timerId));
}

void Win32Dialog::setItemText(int id, std::string_view text)
{
    if (const HWND control = Handle(itemHandle(id)))
        SetWindowTextW(control, WideFromWindows1252(text).c_str());
}

std::string Win32Dialog::itemText(int id, std::size_t bufferSize)
{
    const HWND control = Handle(itemHandle(id));
    return control == nullptr ? std::string() : CutToBuffer(WindowText(control), bufferSize);
}

void Win32Dialog::showItem(int id, bool visible)
{
    if (const HWND control = Handle(itemHandle(id)))
        ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
}

void Win32Dialog::enableItem(int id, bool enabled)
{
    if (const HWND control = Handle(itemHandle(id)))
        EnableWindow(control, enabled ? TRUE : FALSE);
}

void Win32Dialog::appendEditText(int id, std::string_view text)
{
    const HWND control = Handle(itemHandle(id));
    if (control == nullptr)
        return;
    const LRESULT end = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessageW(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(WideFromWindows1252(text).c_str()));
    SendMessageW(control, EM_SCROLLCARET, 0, 0);
}

void Win32Dialog::focusEdit(int id)
{
    const HWND control = Handle(itemHandle(id));
    if (control == nullptr)
        return;
    // As Tab moves the focus: the dialog manager keeps its default button right.
    SendMessageW(Handle(window_.load()), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    SendMessageW(control, EM_SETSEL, 0, -1);
}

int Win32Dialog::listAddString(int id, std::string_view text)
{
    const HWND control = Handle(itemHandle(id));
    if (control == nullptr)
        return CB_ERR;
    return static_cast<int>(
        SendMessageW(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromWindows1252(text).c_str())));
}

int Win32Dialog::listCount(int id)
{
    const HWND control = Handle(itemHandle(id));
    return control == nullptr ? CB_ERR : Count(control, LB_GETCOUNT);
}

void Win32Dialog::listSetSelection(int id, int index)
{
    if (const HWND control = Handle(itemHandle(id)))
        SendMessageW(control, LB_SETCURSEL, EntryOrNone(index, Count(control, LB_GETCOUNT)), 0);
}

int Win32Dialog::listSelection(int id)
{
    const HWND control = Handle(itemHandle(id));
    return control == nullptr ? CB_ERR : static_cast<int>(SendMessageW(control, LB_GETCURSEL, 0, 0));
}

// A label takes the pointer (SS_NOTIFY) once it has a tip: without it the pointer passes through
// to the dialog, and the tooltip never learns that it rests on the label.
void Win32Dialog::setItemTip(int id, std::string_view text)
{
    const HWND control = Handle(itemHandle(id));
    if (control == nullptr)
        return;
    wchar_t className[16] = {};
    GetClassNameW(control, className, 16);
    if (lstrcmpiW(className, L"Static") == 0)
        SetWindowLongPtrW(control, GWL_STYLE, GetWindowLongPtrW(control, GWL_STYLE) | SS_NOTIFY);
    tips_.setControlTip(window_.load(), control, WideFromWindows1252(text));
}

void Win32Dialog::listSetItemTip(int id, int index, std::string_view text)
{
    const HWND control = Handle(itemHandle(id));
    if (control != nullptr && index >= 0 && index < Count(control, LB_GETCOUNT))
        tips_.setEntryTip(window_.load(), control, index, WideFromWindows1252(text));
}

// The entry goes where list_order.h puts it, as on every backend, rather than where the
// system's collation (CBS_SORT with CB_ADDSTRING) would: CB_INSERTSTRING does not sort.
int Win32Dialog::comboAddString(int id, std::string_view text)
{
    const HWND control = Handle(itemHandle(id));
    if (control == nullptr)
        return CB_ERR;
    const int count = Count(control, CB_GETCOUNT);
    const bool sorted = (GetWindowLongW(control, GWL_STYLE) & CBS_SORT) != 0;
    const int index =
        sorted ? SortedInsertIndex(count, text, [control](int i) { return ComboEntryText(control, i); }) : count;
    return static_cast<int>(SendMessageW(control, CB_INSERTSTRING, static_cast<WPARAM>(index),
                                         reinterpret_cast<LPARAM>(WideFromWindows1252(text).c_str())));
}

void Win32Dialog::comboSetItemData(int id, int index, std::intptr_t data)
{
    const HWND control = Handle(itemHandle(id));
    if (control != nullptr && index >= 0 && index < Count(control, CB_GETCOUNT))
        SendMessageW(control, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
}

std::intptr_t Win32Dialog::comboItemData(int id, int index)
{
    const HWND control = Handle(itemHandle(id));
    if (control == nullptr || index < 0 || index >= Count(control, CB_GETCOUNT))
        return CB_ERR;
    return SendMessageW(control, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

int Win32Dialog::comboSelection(int id)
{
    const HWND control = Handle(itemHandle(id));
    return control == nullptr ? CB_ERR : Count(control, CB_GETCURSEL);
}

void Win32Dialog::comboSetSelection(int id, int index)
{
    if (const HWND control = Handle(itemHandle(id)))
        SendMessageW(control, CB_SETCURSEL, EntryOrNone(index, Count(control, CB_GETCOUNT)), 0);
}

bool Win32Dialog::hasItem(int id) { return itemHandle(id) != nullptr; }

Size Win32Dialog::itemSize(int id)
{
    const HWND control = Handle(itemHandle(id));
    RECT frame{};
    if (control == nullptr || !GetWindowRect(control, &frame))
        return {};
    return {frame.right - frame.left, frame.bottom - frame.top};
}

DeviceContext* Win32Dialog::getItemDC(int id)
{
    const HWND control = Handle(itemHandle(id));
    if (control == nullptr)
        return nullptr;
    std::unique_ptr<GdiCanvas>& canvas = canvases_[id];
    if (canvas == nullptr)
        canvas = std::make_unique<GdiCanvas>();
    if (!canvas->holdsContext() && !canvas->begin(control, dialogFont_))
        return nullptr;
    return canvas.get();
}

void Win32Dialog::releaseItemDC(int id, DeviceContext* context)
{
    const auto found = canvases_.find(id);
    if (found != canvases_.end() && found->second.get() == context && found->second->holdsContext())
        found->second->end(Handle(itemHandle(id)));
}

// The control gets a copy of the font, which lives as long as the dialog: the program may
// delete its own while the control still shows it.
void Win32Dialog::setItemFont(int id, FontHandle font)
{
    const HWND control = Handle(itemHandle(id));
    if (control == nullptr)
        return;
    HFONT shown = static_cast<HFONT>(dialogFont_);
    LOGFONTW description{};
    if (font != nullptr && font->systemFont != nullptr
        && GetObjectW(static_cast<HFONT>(font->systemFont), sizeof(description), &description) != 0) {
        if (const HFONT copy = CreateFontIndirectW(&description))
            shown = copy;
    }
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(shown), TRUE);
    const auto previous = fontCopies_.find(id);
    if (previous != fontCopies_.end()) {
        DeleteObject(static_cast<HFONT>(previous->second));
        fontCopies_.erase(previous);
    }
    if (shown != dialogFont_)
        fontCopies_[id] = shown;
}

void Win32Dialog::setItemTextColour(int id, TextColour colour)
{
    const HWND control = Handle(itemHandle(id));
    if (control == nullptr)
        return;
    if (colour == TextColour::Alarm)
        alarmColoured_.insert(id);
    else
        alarmColoured_.erase(id);
    InvalidateRect(control, nullptr, TRUE);
}

// A control about to draw asks for its colours. The system's are the rest's (FALSE); ours are
// the alarm's red and, for an edit that only displays (its text drawn by legible_edit.h), a grey
// like the system's; each made dark enough to read on the background the system gives the
// control: the window's for an edit that takes input, the dialog's for a label and for an edit
// that only displays.
std::intptr_t Win32Dialog::colourItemText(std::uint32_t message, void* deviceContext, void* control) const
{
    const bool alarm = alarmColoured_.count(GetDlgCtrlID(Handle(control))) != 0;
    if (!alarm && !(message == WM_CTLCOLORSTATIC && IsDisabledEdit(Handle(control))))
        return FALSE;
    const int background = message == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_3DFACE;
    const Rgb wanted = alarm ? AlarmRed : Colour(GetSysColor(COLOR_GRAYTEXT));
    const Rgb text = LegibleOn(Colour(GetSysColor(background)), wanted);
    const HDC context = static_cast<HDC>(deviceContext);
    SetTextColor(context, RGB(text.red, text.green, text.blue));
    SetBkColor(context, GetSysColor(background));
    return reinterpret_cast<std::intptr_t>(GetSysColorBrush(background));
}

int Win32Dialog::messageBox(std::string_view text, std::string_view caption, std::uint32_t style)
{
    return MessageBoxW(Handle(window_.load()), WideFromWindows1252(text).c_str(), WideFromWindows1252(caption).c_str(),
                       style);
}

void Win32Dialog::endDialog(std::intptr_t result)
{
    if (const HWND window = Handle(window_.load()))
        EndDialog(window, result);
}

} // namespace platform::win32
