#include "support/headless_window_driver.h"

#include "platform/core/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

HeadlessDialog& Dialog(WindowHandle window) { return *static_cast<HeadlessDialog*>(window); }

// What a template text becomes in a headless control: its Windows-1252 bytes.
std::u16string AsShown(std::string_view utf8) { return Windows1252ToUtf16(Utf8ToWindows1252(utf8)); }

constexpr int MaxLooks = 12000; // a minute of looks every 5 ms

} // namespace

HeadlessWindowDriver::HeadlessWindowDriver()
{
    system_.onDialogReady = [this](HeadlessDialog& dialog) {
        if (onShown)
            onShown(&dialog, dialog.dialogTemplate()->id);
    };
}

int HeadlessWindowDriver::templateOf(WindowHandle dialog) { return Dialog(dialog).dialogTemplate()->id; }

bool HeadlessWindowDriver::isOpen(WindowHandle dialog) { return Dialog(dialog).isOpen(); }

void HeadlessWindowDriver::whenTrue(WindowHandle dialog, std::function<bool()> condition, std::function<void()> action)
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

void HeadlessWindowDriver::click(WindowHandle dialog, int buttonId) { Dialog(dialog).clickButton(buttonId); }

void HeadlessWindowDriver::pressKey(WindowHandle dialog, Key key)
{
    if (key == Key::Escape)
        Dialog(dialog).pressEscape();
    else
        Dialog(dialog).pressEnter();
}

void HeadlessWindowDriver::clickCloseBox(WindowHandle dialog) { Dialog(dialog).clickCloseBox(); }

void HeadlessWindowDriver::clickScrollArrow(WindowHandle dialog, int id, WParam lineRequest)
{
    Dialog(dialog).clickScrollArrow(id, lineRequest);
}

void HeadlessWindowDriver::chooseListEntry(WindowHandle dialog, int id, int index) { Dialog(dialog).chooseListItem(id, index); }

void HeadlessWindowDriver::chooseComboEntry(WindowHandle dialog, int id, int index)
{
    Dialog(dialog).chooseComboItem(id, index);
}

void HeadlessWindowDriver::chooseMenuItem(WindowHandle dialog, int commandId) { Dialog(dialog).chooseMenuItem(commandId); }

void HeadlessWindowDriver::giveFocus(WindowHandle, int) { ADD_FAILURE() << Capabilities.keyboardFocus.reasonIfNot; }

void HeadlessWindowDriver::type(WindowHandle, int, std::u16string_view) { ADD_FAILURE() << Capabilities.typing.reasonIfNot; }

std::u16string HeadlessWindowDriver::caption(WindowHandle dialog) { return AsShown(Dialog(dialog).dialogTemplate()->caption); }

Size HeadlessWindowDriver::clientSize(WindowHandle dialog)
{
    const Rect area = dialogUnitsToPixels(dialog, Dialog(dialog).dialogTemplate()->rect);
    return {area.right - area.left, area.bottom - area.top};
}

Rect HeadlessWindowDriver::dialogUnitsToPixels(WindowHandle, const DialogRect& rect)
{
    return DialogRectToPixels(rect, DefaultBaseUnits);
}

std::vector<ShownControl> HeadlessWindowDriver::controls(WindowHandle dialog)
{
    std::vector<ShownControl> shown;
    for (const HeadlessControl& control : Dialog(dialog).controls())
        shown.push_back({control.id, control.rect, Windows1252ToUtf16(control.text)});
    return shown;
}

std::vector<ShownMenuPopup> HeadlessWindowDriver::menu(WindowHandle dialog)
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

std::u16string HeadlessWindowDriver::shownText(WindowHandle dialog, int id)
{
    return Windows1252ToUtf16(Dialog(dialog).control(id).text);
}

void HeadlessWindowDriver::changeShownText(WindowHandle, int, std::u16string_view)
{
    ADD_FAILURE() << Capabilities.unicodeWidgets.reasonIfNot;
}

bool HeadlessWindowDriver::isEnabled(WindowHandle dialog, int id) { return Dialog(dialog).control(id).enabled; }

bool HeadlessWindowDriver::isShown(WindowHandle dialog, int id) { return Dialog(dialog).control(id).visible; }

std::vector<std::u16string> HeadlessWindowDriver::listEntries(WindowHandle dialog, int id)
{
    std::vector<std::u16string> entries;
    for (const std::string& entry : Dialog(dialog).control(id).listItems)
        entries.push_back(Windows1252ToUtf16(entry));
    return entries;
}

int HeadlessWindowDriver::listSelection(WindowHandle dialog, int id) { return Dialog(dialog).control(id).selection; }

std::vector<std::u16string> HeadlessWindowDriver::comboEntries(WindowHandle dialog, int id)
{
    std::vector<std::u16string> entries;
    for (const auto& [entry, data] : Dialog(dialog).control(id).comboItems)
        entries.push_back(Windows1252ToUtf16(entry));
    return entries;
}

// With no glyphs drawn, the font a control was given is what it shows.
bool HeadlessWindowDriver::drawsFixedPitch(WindowHandle dialog, int id) { return Dialog(dialog).control(id).fixedPitchFont; }

bool HeadlessWindowDriver::drawsWithDialogFont(WindowHandle dialog, int id)
{
    return !Dialog(dialog).control(id).fixedPitchFont;
}

DrawnImage HeadlessWindowDriver::drawnImage(WindowHandle dialog, int id)
{
    DrawnImage image{dialog->itemSize(id), {}};
    const RecordingCanvas* canvas = Dialog(dialog).canvas(id);
    for (int y = 0; y < image.size.height; ++y) {
        for (int x = 0; x < image.size.width; ++x) {
            const Pixel pixel = canvas != nullptr ? canvas->pixel(x, y) : Pixel::Untouched;
            image.shades.push_back(pixel == Pixel::Ink ? Shade::Ink : pixel == Pixel::Background ? Shade::Background : Shade::Other);
        }
    }
    return image;
}

std::uint32_t HeadlessWindowDriver::dialogPixel(WindowHandle, int, int)
{
    ADD_FAILURE() << Capabilities.dialogSurface.reasonIfNot;
    return 0;
}

bool HeadlessWindowDriver::takesInput(WindowHandle dialog) { return Dialog(dialog).takesInput(); }

bool HeadlessWindowDriver::isOwnedBy(WindowHandle dialog, WindowHandle owner) { return Dialog(dialog).owner() == owner; }

void HeadlessWindowDriver::whenMessageBoxShown(WindowHandle, std::function<void(const ShownMessageBox&)>)
{
    ADD_FAILURE() << Capabilities.modalMessageBoxes.reasonIfNot;
}

void HeadlessWindowDriver::answerMessageBox(WindowHandle) { ADD_FAILURE() << Capabilities.modalMessageBoxes.reasonIfNot; }

ShownMessageBox HeadlessWindowDriver::lastMessageBox(WindowHandle owner)
{
    const std::vector<MessageBoxRecord>& boxes = Dialog(owner).messageBoxes();
    if (boxes.empty())
        return {};
    const MessageBoxRecord& box = boxes.back();
    return {Windows1252ToUtf16(box.text), Windows1252ToUtf16(box.caption), (box.style & MB_ICONWARNING) == MB_ICONWARNING,
            true};
}

} // namespace platform
