#include "support/win32_window_driver.h"

#include "support/win32_test_window_system.h"
#include "support/win32_window_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace platform::win32 {

namespace {

namespace probe = win32probe;

Win32Dialog& Dialog(WindowHandle window) { return *static_cast<Win32Dialog*>(window); }

void* Window(WindowHandle dialog) { return Dialog(dialog).nativeHandle(); }

void* Item(WindowHandle dialog, int id) { return Dialog(dialog).itemHandle(id); }

class Win32WindowDriver final : public TestSystemDriver<Win32Dialog> {
public:
    bool isOpen(WindowHandle dialog) override { return probe::IsShown(Window(dialog)); }

    void whenTrue(WindowHandle dialog, std::function<bool()> condition, std::function<void()> action) override
    {
        probe::WhenTrue(std::move(condition), std::move(action), [dialog] {
            ADD_FAILURE() << "waited in vain in a dialog";
            dialog->endDialog(-1);
        });
    }

    void click(WindowHandle dialog, int buttonId) override { probe::ClickButton(Item(dialog, buttonId)); }
    void pressKey(WindowHandle dialog, Key key) override { probe::PressKey(probe::FocusIn(Window(dialog)), key); }
    void clickCloseBox(WindowHandle dialog) override { probe::ChooseClose(Window(dialog)); }
    void clickScrollArrow(WindowHandle dialog, int id, WParam lineRequest) override
    {
        const Size size = probe::ClientSize(Item(dialog, id));
        probe::ClickAt(Item(dialog, id), size.width / 2, lineRequest == SB_LINEUP ? 2 : size.height - 3);
    }
    void chooseListEntry(WindowHandle dialog, int id, int index) override
    {
        const Rect entry = probe::ListItemRect(Item(dialog, id), index);
        probe::ClickAt(Item(dialog, id), (entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2);
    }
    // With the arrow key, as a closed drop-down list is stepped through.
    void chooseComboEntry(WindowHandle dialog, int id, int index) override
    {
        for (int at = dialog->comboSelection(id); at < index; ++at)
            probe::PressArrowDown(Item(dialog, id));
    }
    // As the system posts the command of an item chosen from the menu bar.
    void chooseMenuItem(WindowHandle dialog, int commandId) override
    {
        dialog->post(WM_COMMAND, MakeWParam(commandId, 0), 0);
    }
    void giveFocus(WindowHandle dialog, int id) override { probe::GiveFocus(Window(dialog), Item(dialog, id)); }
    void type(WindowHandle dialog, int id, std::u16string_view text) override
    {
        probe::TypeAtEnd(Item(dialog, id), text);
    }

    std::u16string caption(WindowHandle dialog) override { return probe::WindowText(Window(dialog)); }
    Size clientSize(WindowHandle dialog) override { return probe::ClientSize(Window(dialog)); }
    Rect dialogUnitsToPixels(WindowHandle dialog, const DialogRect& rect) override
    {
        return probe::DialogUnitsToPixels(Window(dialog), rect);
    }
    std::vector<ShownControl> controls(WindowHandle dialog) override
    {
        std::vector<ShownControl> shown;
        for (const probe::ChildWindow& child : probe::Children(Window(dialog)))
            shown.push_back({child.id, child.rect, child.text});
        return shown;
    }
    std::vector<ShownMenuPopup> menu(WindowHandle dialog) override { return probe::MenuOf(Window(dialog)); }
    std::u16string shownText(WindowHandle dialog, int id) override { return probe::WindowText(Item(dialog, id)); }
    void changeShownText(WindowHandle dialog, int id, std::u16string_view text) override
    {
        probe::ReplaceWindowText(Item(dialog, id), text);
    }
    bool isEnabled(WindowHandle dialog, int id) override { return probe::IsEnabled(Item(dialog, id)); }
    int focusedItem(WindowHandle dialog) override
    {
        void* const focus = probe::FocusIn(Window(dialog));
        return focus != Window(dialog) ? probe::ControlId(focus) : 0;
    }
    std::u16string selectedText(WindowHandle dialog, int id) override { return probe::SelectedText(Item(dialog, id)); }
    bool isShown(WindowHandle dialog, int id) override { return probe::IsShown(Item(dialog, id)); }
    std::vector<std::u16string> listEntries(WindowHandle dialog, int id) override
    {
        return probe::ListEntries(Item(dialog, id));
    }
    int listSelection(WindowHandle dialog, int id) override { return probe::ListSelection(Item(dialog, id)); }
    std::u16string itemTip(WindowHandle dialog, int id) override
    {
        return probe::ControlTip(Window(dialog), Item(dialog, id));
    }
    std::u16string listEntryTip(WindowHandle dialog, int id, int index) override
    {
        return probe::ListEntryTip(Window(dialog), Item(dialog, id), index);
    }
    std::vector<std::u16string> comboEntries(WindowHandle dialog, int id) override
    {
        return probe::ComboEntries(Item(dialog, id));
    }
    bool drawsFixedPitch(WindowHandle dialog, int id) override
    {
        const std::vector<int> advances = probe::GlyphAdvances(Item(dialog, id), u"iW.m 9F0");
        return !advances.empty() && advances.back() > 0
            && std::all_of(advances.begin(), advances.end(), [&](int advance) { return advance == advances.back(); });
    }
    bool drawsWithDialogFont(WindowHandle dialog, int id) override
    {
        return probe::DrawsWithFontOf(Item(dialog, id), Window(dialog));
    }
    bool drawsInAlarmColour(WindowHandle dialog, int id) override
    {
        probe::PaintNow(Item(dialog, id));
        for (const std::uint32_t pixel : probe::ClientPixelsCopied(Item(dialog, id))) {
            if (IsAlarmRed(pixel & 0xFF, (pixel >> 8) & 0xFF, (pixel >> 16) & 0xFF)) // 0x00BBGGRR
                return true;
        }
        return false;
    }
    // The colour most of the control's pixels have is its background; its text is the pixel that
    // stands out from it most (smoothed edges only come nearer the background).
    TextColours textColours(WindowHandle dialog, int id) override
    {
        probe::PaintNow(Item(dialog, id));
        std::map<std::uint32_t, std::size_t> counts;
        for (const std::uint32_t pixel : probe::ClientPixelsCopied(Item(dialog, id)))
            ++counts[pixel];
        const auto colour = [](std::uint32_t pixel) { // 0x00BBGGRR
            return Rgb{static_cast<std::uint8_t>(pixel & 0xFF), static_cast<std::uint8_t>((pixel >> 8) & 0xFF),
                       static_cast<std::uint8_t>((pixel >> 16) & 0xFF)};
        };
        TextColours shown;
        std::size_t most = 0;
        for (const auto& [pixel, count] : counts) {
            if (count > most) {
                most = count;
                shown.background = colour(pixel);
            }
        }
        shown.text = shown.background;
        for (const auto& [pixel, count] : counts) {
            if (ContrastRatio(colour(pixel), shown.background) > ContrastRatio(shown.text, shown.background))
                shown.text = colour(pixel);
        }
        return shown;
    }
    DrawnImage drawnImage(WindowHandle dialog, int id) override
    {
        const std::uint32_t background = probe::WindowBackgroundColour();
        DrawnImage image{probe::ClientSize(Item(dialog, id)), {}};
        for (const std::uint32_t pixel : probe::ClientPixels(Item(dialog, id)))
            image.shades.push_back(pixel == probe::Black     ? Shade::Ink
                                       : pixel == background ? Shade::Background
                                                             : Shade::Other);
        return image;
    }
    std::uint32_t dialogPixel(WindowHandle dialog, int x, int y) override
    {
        return probe::PixelAt(Window(dialog), x, y);
    }
    std::uint32_t inkColour() override { return probe::Black; }

    bool takesInput(WindowHandle dialog) override { return probe::IsEnabled(Window(dialog)); }
    bool isOwnedBy(WindowHandle dialog, WindowHandle owner) override
    {
        return probe::OwnerOf(Window(dialog)) == Window(owner);
    }
    void whenMessageBoxShown(WindowHandle owner, std::function<void(const ShownMessageBox&)> action) override
    {
        void* const window = Window(owner);
        whenTrue(
            owner, [window] { return probe::OwnedMessageBox(window) != nullptr; },
            [window, action] {
                void* const box = probe::OwnedMessageBox(window);
                action({probe::MessageBoxText(box), probe::WindowText(box), probe::ShowsWarningIcon(box), true});
            });
    }
    void answerMessageBox(WindowHandle owner) override
    {
        probe::ClickButton(probe::DialogItem(probe::OwnedMessageBox(Window(owner)), IDOK));
    }
    ShownMessageBox lastMessageBox(WindowHandle) override
    {
        ADD_FAILURE() << "a message box of the system's is asked while it is open";
        return {};
    }

    std::u16string shownLineBreak() override { return u"\r\n"; }
    // The controls' focus and text notifications: WM_COMMAND with a code other than a click's or
    // a selection change's.
    bool isOwnNotification(std::uint32_t message, WParam wParam) override
    {
        return message == WM_COMMAND && HiWord(wParam) != BN_CLICKED && HiWord(wParam) != LBN_SELCHANGE;
    }
};

} // namespace

std::unique_ptr<WindowDriver> Win32Backend::MakeDriver() { return std::make_unique<Win32WindowDriver>(); }

} // namespace platform::win32
