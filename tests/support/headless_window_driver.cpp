#include "support/headless_window_driver.h"

#include "platform/core/text_encoding.h"
#include "support/headless_dialog.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform {

namespace {

HeadlessDialog& Dialog(WindowHandle window) { return *static_cast<HeadlessDialog*>(window); }

// What a template text becomes in a headless control: its Windows-1252 bytes.
std::u16string AsShown(std::string_view utf8) { return Windows1252ToUtf16(Utf8ToWindows1252(utf8)); }

std::vector<std::u16string> Shown(const std::vector<std::string>& texts)
{
    std::vector<std::u16string> shown;
    for (const std::string& text : texts)
        shown.push_back(Windows1252ToUtf16(text));
    return shown;
}

void NotShown(const Capability& capability) { ADD_FAILURE() << "asked for what " << capability.reasonIfNot; }

constexpr int MaxLooks = 12000; // a minute of looks every 5 ms

class HeadlessWindowDriver final : public WindowDriver {
public:
    HeadlessWindowDriver()
    {
        system_.onDialogReady = [this](HeadlessDialog& dialog) {
            if (onShown)
                onShown(&dialog, dialog.dialogTemplate()->id);
        };
    }

    WindowSystem& system() override { return system_; }
    int templateOf(WindowHandle dialog) override { return Dialog(dialog).dialogTemplate()->id; }
    std::size_t dialogsRun() override { return system_.runs().size(); }
    bool isOpen(WindowHandle dialog) override { return Dialog(dialog).isOpen(); }

    void whenTrue(WindowHandle dialog, std::function<bool()> condition, std::function<void()> action) override
    {
        auto looks = std::make_shared<int>(0);
        Dialog(dialog).startTimer([dialog, condition, action, looks] {
            if (condition()) {
                action();
                return false;
            }
            if (++*looks < MaxLooks)
                return true;
            ADD_FAILURE() << "waited in vain in dialog " << Dialog(dialog).dialogTemplate()->id;
            dialog->endDialog(-1);
            return false;
        });
    }

    void click(WindowHandle dialog, int buttonId) override { Dialog(dialog).clickButton(buttonId); }
    void pressKey(WindowHandle dialog, Key key) override
    {
        if (key == Key::Escape)
            Dialog(dialog).pressEscape();
        else
            Dialog(dialog).pressEnter();
    }
    void clickCloseBox(WindowHandle dialog) override { Dialog(dialog).clickCloseBox(); }
    void clickScrollArrow(WindowHandle dialog, int id, WParam lineRequest) override
    {
        Dialog(dialog).clickScrollArrow(id, lineRequest);
    }
    void chooseListEntry(WindowHandle dialog, int id, int index) override { Dialog(dialog).chooseListItem(id, index); }
    void chooseComboEntry(WindowHandle dialog, int id, int index) override
    {
        Dialog(dialog).chooseComboItem(id, index);
    }
    void chooseMenuItem(WindowHandle dialog, int commandId) override { Dialog(dialog).chooseMenuItem(commandId); }
    void giveFocus(WindowHandle, int) override { NotShown(HeadlessBackend::Capabilities.keyboardFocus); }
    void type(WindowHandle, int, std::u16string_view) override { NotShown(HeadlessBackend::Capabilities.typing); }

    std::u16string caption(WindowHandle dialog) override { return AsShown(Dialog(dialog).dialogTemplate()->caption); }
    Size clientSize(WindowHandle dialog) override
    {
        const Rect area = dialogUnitsToPixels(dialog, Dialog(dialog).dialogTemplate()->rect);
        return {area.right - area.left, area.bottom - area.top};
    }
    Rect dialogUnitsToPixels(WindowHandle, const DialogRect& rect) override
    {
        return DialogRectToPixels(rect, DefaultBaseUnits);
    }
    std::vector<ShownControl> controls(WindowHandle dialog) override
    {
        std::vector<ShownControl> shown;
        for (const HeadlessControl& control : Dialog(dialog).controls())
            shown.push_back({control.id, control.rect, Windows1252ToUtf16(control.text)});
        return shown;
    }
    std::vector<ShownMenuPopup> menu(WindowHandle dialog) override
    {
        std::vector<ShownMenuPopup> popups;
        if (const MenuTemplate* menu = Dialog(dialog).menuTemplate()) {
            for (const MenuPopupTemplate& popup : menu->popups) {
                ShownMenuPopup& shown = popups.emplace_back(ShownMenuPopup{AsShown(popup.text), {}});
                for (const MenuItemTemplate& item : popup.items)
                    shown.items.push_back({AsShown(item.text), item.commandId});
            }
        }
        return popups;
    }
    std::u16string shownText(WindowHandle dialog, int id) override
    {
        return Windows1252ToUtf16(Dialog(dialog).control(id).text);
    }
    void changeShownText(WindowHandle, int, std::u16string_view) override
    {
        NotShown(HeadlessBackend::Capabilities.unicodeWidgets);
    }
    bool isEnabled(WindowHandle dialog, int id) override { return Dialog(dialog).control(id).enabled; }
    int focusedItem(WindowHandle dialog) override
    {
        for (const HeadlessControl& control : Dialog(dialog).controls())
            if (control.focused)
                return control.id;
        return 0;
    }
    std::u16string selectedText(WindowHandle dialog, int id) override
    {
        const HeadlessControl& control = Dialog(dialog).control(id);
        return control.textSelected ? Windows1252ToUtf16(control.text) : std::u16string();
    }
    bool isShown(WindowHandle dialog, int id) override { return Dialog(dialog).control(id).visible; }
    std::vector<std::u16string> listEntries(WindowHandle dialog, int id) override
    {
        return Shown(Dialog(dialog).control(id).listItems);
    }
    int listSelection(WindowHandle dialog, int id) override { return Dialog(dialog).control(id).selection; }
    std::u16string itemTip(WindowHandle dialog, int id) override
    {
        return Windows1252ToUtf16(Dialog(dialog).control(id).tip);
    }
    std::u16string listEntryTip(WindowHandle dialog, int id, int index) override
    {
        const std::vector<std::string>& tips = Dialog(dialog).control(id).listTips;
        const auto at = static_cast<std::size_t>(index);
        return at < tips.size() ? Windows1252ToUtf16(tips[at]) : u"";
    }
    std::vector<std::u16string> comboEntries(WindowHandle dialog, int id) override
    {
        std::vector<std::string> entries;
        for (const auto& [entry, data] : Dialog(dialog).control(id).comboItems)
            entries.push_back(entry);
        return Shown(entries);
    }
    // With no glyphs drawn, the font a control was given is what it shows.
    bool drawsFixedPitch(WindowHandle dialog, int id) override { return Dialog(dialog).control(id).fixedPitchFont; }
    bool drawsWithDialogFont(WindowHandle dialog, int id) override
    {
        return !Dialog(dialog).control(id).fixedPitchFont;
    }
    bool drawsInAlarmColour(WindowHandle dialog, int id) override
    {
        return Dialog(dialog).control(id).textColour == TextColour::Alarm;
    }
    TextColours textColours(WindowHandle, int) override
    {
        NotShown(HeadlessBackend::Capabilities.textColours);
        return {};
    }
    DrawnImage drawnImage(WindowHandle dialog, int id) override
    {
        DrawnImage image{dialog->itemSize(id), {}};
        const RecordingCanvas* canvas = Dialog(dialog).canvas(id);
        for (int y = 0; y < image.size.height; ++y) {
            for (int x = 0; x < image.size.width; ++x) {
                const Pixel pixel = canvas != nullptr ? canvas->pixel(x, y) : Pixel::Untouched;
                image.shades.push_back(pixel == Pixel::Ink              ? Shade::Ink
                                           : pixel == Pixel::Background ? Shade::Background
                                                                        : Shade::Other);
            }
        }
        return image;
    }
    std::uint32_t dialogPixel(WindowHandle, int, int) override
    {
        NotShown(HeadlessBackend::Capabilities.dialogSurface);
        return 0;
    }
    std::uint32_t inkColour() override { return 0; }

    bool takesInput(WindowHandle dialog) override { return Dialog(dialog).takesInput(); }
    bool isOwnedBy(WindowHandle dialog, WindowHandle owner) override { return Dialog(dialog).owner() == owner; }
    void whenMessageBoxShown(WindowHandle, std::function<void(const ShownMessageBox&)>) override
    {
        NotShown(HeadlessBackend::Capabilities.modalMessageBoxes);
    }
    void answerMessageBox(WindowHandle) override { NotShown(HeadlessBackend::Capabilities.modalMessageBoxes); }
    ShownMessageBox lastMessageBox(WindowHandle owner) override
    {
        const std::vector<MessageBoxRecord>& boxes = Dialog(owner).messageBoxes();
        if (boxes.empty())
            return {};
        const MessageBoxRecord& box = boxes.back();
        return {Windows1252ToUtf16(box.text), Windows1252ToUtf16(box.caption),
                (box.style & MB_ICONWARNING) == MB_ICONWARNING, true};
    }

    std::u16string shownLineBreak() override { return u"\r\n"; }
    bool isOwnNotification(std::uint32_t, WParam) override { return false; }

private:
    HeadlessWindowSystem system_;
};

} // namespace

std::unique_ptr<WindowDriver> HeadlessBackend::MakeDriver() { return std::make_unique<HeadlessWindowDriver>(); }

} // namespace platform
