#include "support/win32_window_driver.h"

#include "support/win32_window_probe.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace platform::win32 {

namespace {

Win32Dialog& Dialog(WindowHandle window) { return *static_cast<Win32Dialog*>(window); }

void* Item(WindowHandle dialog, int id) { return Dialog(dialog).itemHandle(id); }

} // namespace

Win32WindowDriver::Win32WindowDriver()
{
    system_.onShown = [this](Win32Dialog& dialog, const DialogTemplate& source) {
        if (onShown)
            onShown(&dialog, source.id);
    };
}

int Win32WindowDriver::templateOf(WindowHandle dialog) { return system_.templateOf(dialog)->id; }

bool Win32WindowDriver::isOpen(WindowHandle dialog) { return win32probe::IsShown(Dialog(dialog).nativeHandle()); }

void Win32WindowDriver::whenTrue(WindowHandle dialog, std::function<bool()> condition, std::function<void()> action)
{
    win32probe::WhenTrue(std::move(condition), std::move(action), [dialog] {
        ADD_FAILURE() << "waited in vain in a dialog";
        dialog->endDialog(-1);
    });
}

void Win32WindowDriver::click(WindowHandle dialog, int buttonId) { win32probe::ClickButton(Item(dialog, buttonId)); }

void Win32WindowDriver::pressKey(WindowHandle dialog, Key key)
{
    const win32probe::Key pressed = key == Key::Enter         ? win32probe::Key::Enter
                                    : key == Key::KeypadEnter ? win32probe::Key::KeypadEnter
                                                              : win32probe::Key::Escape;
    win32probe::PressKey(win32probe::FocusIn(Dialog(dialog).nativeHandle()), pressed);
}

void Win32WindowDriver::clickCloseBox(WindowHandle dialog) { win32probe::ChooseClose(Dialog(dialog).nativeHandle()); }

void Win32WindowDriver::clickScrollArrow(WindowHandle dialog, int id, WParam lineRequest)
{
    void* const arrows = Item(dialog, id);
    const Size size = win32probe::ClientSize(arrows);
    win32probe::ClickAt(arrows, size.width / 2, lineRequest == SB_LINEUP ? 2 : size.height - 3);
}

void Win32WindowDriver::chooseListEntry(WindowHandle dialog, int id, int index)
{
    const Rect item = win32probe::ListItemRect(Item(dialog, id), index);
    win32probe::ClickAt(Item(dialog, id), (item.left + item.right) / 2, (item.top + item.bottom) / 2);
}

// With the arrow key, as a closed drop-down list is stepped through.
void Win32WindowDriver::chooseComboEntry(WindowHandle dialog, int id, int index)
{
    for (int at = dialog->comboSelection(id); at < index; ++at)
        win32probe::PressKey(Item(dialog, id), win32probe::Key::Down);
}

// As the system posts the command of an item chosen from the menu bar.
void Win32WindowDriver::chooseMenuItem(WindowHandle dialog, int commandId) { dialog->post(WM_COMMAND, MakeWParam(commandId, 0), 0); }

void Win32WindowDriver::giveFocus(WindowHandle dialog, int id) { win32probe::GiveFocus(Dialog(dialog).nativeHandle(), Item(dialog, id)); }

void Win32WindowDriver::type(WindowHandle dialog, int id, std::u16string_view text) { win32probe::TypeAtEnd(Item(dialog, id), text); }

std::u16string Win32WindowDriver::caption(WindowHandle dialog) { return win32probe::WindowText(Dialog(dialog).nativeHandle()); }

Size Win32WindowDriver::clientSize(WindowHandle dialog) { return win32probe::ClientSize(Dialog(dialog).nativeHandle()); }

Rect Win32WindowDriver::dialogUnitsToPixels(WindowHandle dialog, const DialogRect& rect)
{
    return win32probe::DialogUnitsToPixels(Dialog(dialog).nativeHandle(), rect);
}

std::vector<ShownControl> Win32WindowDriver::controls(WindowHandle dialog)
{
    std::vector<ShownControl> shown;
    for (const win32probe::ChildWindow& child : win32probe::Children(Dialog(dialog).nativeHandle()))
        shown.push_back({child.id, child.rect, child.text});
    return shown;
}

std::vector<ShownMenuPopup> Win32WindowDriver::menu(WindowHandle dialog)
{
    std::vector<ShownMenuPopup> popups;
    for (const win32probe::MenuPopup& popup : win32probe::MenuOf(Dialog(dialog).nativeHandle())) {
        ShownMenuPopup& shown = popups.emplace_back(ShownMenuPopup{popup.text, {}});
        for (const win32probe::MenuItem& item : popup.items)
            shown.items.push_back({item.text, item.commandId});
    }
    return popups;
}

std::u16string Win32WindowDriver::shownText(WindowHandle dialog, int id) { return win32probe::WindowText(Item(dialog, id)); }

void Win32WindowDriver::changeShownText(WindowHandle dialog, int id, std::u16string_view text)
{
    win32probe::ReplaceWindowText(Item(dialog, id), text);
}

bool Win32WindowDriver::isEnabled(WindowHandle dialog, int id) { return win32probe::IsEnabled(Item(dialog, id)); }

bool Win32WindowDriver::isShown(WindowHandle dialog, int id) { return win32probe::IsShown(Item(dialog, id)); }

std::vector<std::u16string> Win32WindowDriver::listEntries(WindowHandle dialog, int id)
{
    return win32probe::ListEntries(Item(dialog, id));
}

int Win32WindowDriver::listSelection(WindowHandle dialog, int id) { return win32probe::ListSelection(Item(dialog, id)); }

std::vector<std::u16string> Win32WindowDriver::comboEntries(WindowHandle dialog, int id)
{
    return win32probe::ComboEntries(Item(dialog, id));
}

bool Win32WindowDriver::drawsFixedPitch(WindowHandle dialog, int id)
{
    const std::vector<int> advances = win32probe::GlyphAdvances(Item(dialog, id), u"iW.m 9F0");
    return !advances.empty() && advances.back() > 0
           && std::all_of(advances.begin(), advances.end(), [&](int advance) { return advance == advances.back(); });
}

bool Win32WindowDriver::drawsWithDialogFont(WindowHandle dialog, int id)
{
    return win32probe::DrawsWithFontOf(Item(dialog, id), Dialog(dialog).nativeHandle());
}

DrawnImage Win32WindowDriver::drawnImage(WindowHandle dialog, int id)
{
    const std::uint32_t background = win32probe::WindowBackgroundColour();
    DrawnImage image{win32probe::ClientSize(Item(dialog, id)), {}};
    for (const std::uint32_t pixel : win32probe::ClientPixels(Item(dialog, id)))
        image.shades.push_back(pixel == win32probe::Black ? Shade::Ink : pixel == background ? Shade::Background : Shade::Other);
    return image;
}

std::uint32_t Win32WindowDriver::dialogPixel(WindowHandle dialog, int x, int y)
{
    return win32probe::PixelAt(Dialog(dialog).nativeHandle(), x, y);
}

std::uint32_t Win32WindowDriver::inkColour() { return win32probe::Black; }

bool Win32WindowDriver::takesInput(WindowHandle dialog) { return win32probe::IsEnabled(Dialog(dialog).nativeHandle()); }

bool Win32WindowDriver::isOwnedBy(WindowHandle dialog, WindowHandle owner)
{
    return win32probe::OwnerOf(Dialog(dialog).nativeHandle()) == Dialog(owner).nativeHandle();
}

void Win32WindowDriver::whenMessageBoxShown(WindowHandle owner, std::function<void(const ShownMessageBox&)> action)
{
    void* const window = Dialog(owner).nativeHandle();
    whenTrue(owner, [window] { return win32probe::OwnedMessageBox(window) != nullptr; }, [window, action] {
        void* const box = win32probe::OwnedMessageBox(window);
        action({win32probe::MessageBoxText(box), win32probe::WindowText(box), win32probe::ShowsWarningIcon(box), true});
    });
}

void Win32WindowDriver::answerMessageBox(WindowHandle owner)
{
    win32probe::ClickButton(win32probe::DialogItem(win32probe::OwnedMessageBox(Dialog(owner).nativeHandle()), IDOK));
}

ShownMessageBox Win32WindowDriver::lastMessageBox(WindowHandle)
{
    ADD_FAILURE() << "a message box of the system's is asked while it is open";
    return {};
}

bool Win32WindowDriver::isOwnNotification(std::uint32_t message, WParam wParam)
{
    return message == WM_COMMAND && HiWord(wParam) != BN_CLICKED && HiWord(wParam) != LBN_SELCHANGE;
}

} // namespace platform::win32
