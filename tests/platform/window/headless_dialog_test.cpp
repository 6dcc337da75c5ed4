// What only the headless dialogs of the tests do, beside the behaviour every backend shows
// (window_conformance.h): their layout in the default base units, the input their drivers
// refuse, and their recording canvas.
#include "platform/window/dialog.h"
#include "support/headless_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace platform;

constexpr std::uint32_t Child = WS_CHILD | WS_VISIBLE;

constexpr ControlTemplate OwnerControls[] = {
    {1001, ControlClass::Static, {7, 47, 128, 115}, Child | SS_BLACKFRAME, 0, ""},
    {1003, ControlClass::Button, {180, 16, 50, 15}, Child | BS_PUSHBUTTON | WS_TABSTOP, 0, "&Start"},
    {1004, ControlClass::ComboBox, {7, 19, 95, 72}, Child | CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, 0, ""},
    {IDC_STATIC, ControlClass::Static, {7, 8, 49, 10}, Child | WS_GROUP, 0, "声卡 °"},
    {1006, ControlClass::Edit, {140, 47, 115, 38}, Child | ES_MULTILINE | WS_DISABLED, 0, ""},
    {1011, ControlClass::ScrollBar, {143, 14, 13, 19}, Child | SBS_VERT, 0, ""},
    {1020, ControlClass::Edit, {315, 92, 32, 12}, WS_CHILD | ES_RIGHT, 0, ""},
};
constexpr MenuItemTemplate HelpItems[] = {{40001, "关于(&A)"}};
constexpr MenuPopupTemplate Popups[] = {{"帮助(&H)", HelpItems}};
constexpr MenuTemplate Menu = {102, Popups};
constexpr DialogTemplate OwnerDialog = {
    103,     true,         WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, {0, 0, 383, 169}, "MS Sans Serif", 8, 102,
    "Owner", OwnerControls};

constexpr ControlTemplate BoxControls[] = {
    {IDOK, ControlClass::Button, {129, 109, 50, 14}, Child | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, "OK"},
};
constexpr DialogTemplate BoxDialog = {
    104, false, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, {0, 0, 186, 130}, "MS Sans Serif", 8, 0, "Box", BoxControls};

const DialogTemplate* const Dialogs[] = {&OwnerDialog, &BoxDialog};
const MenuTemplate* const Menus[] = {&Menu};

// What a procedure saw, in order.
struct Seen {
    std::string window;
    std::uint32_t message;
    WParam wParam;
    LParam lParam;
    bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen;
Instance instance;
HeadlessDialog* theOwner = nullptr;

std::intptr_t BoxProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    seen.push_back({"box", message, wParam, lParam});
    if (message == WM_COMMAND && (LoWord(wParam) == IDOK || LoWord(wParam) == IDCANCEL))
        window->endDialog(LoWord(wParam) == IDOK ? 11 : 22);
    return 0;
}

std::intptr_t OwnerProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    seen.push_back({"owner", message, wParam, lParam});
    if (message == WM_COMMAND && LoWord(wParam) == 40001)
        seen.push_back({"box result", 0, 0, DialogBoxParam(&instance, 104, window, BoxProc, 5)});
    if (message == WM_COMMAND && LoWord(wParam) == IDCANCEL)
        window->endDialog(IDOK);
    return 0;
}

class HeadlessDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        seen.clear();
        instance = Instance{ResourceTable{Dialogs, Menus}, &system};
    }
    HeadlessWindowSystem system;
};

TEST_F(HeadlessDialogs, ControlsComeFromTheTemplateInDialogUnits)
{
    HeadlessDialog window(OwnerDialog, &Menu, nullptr);
    EXPECT_EQ(window.controls().size(), 7u);
    EXPECT_EQ(window.itemSize(1001), (Size{192, 187}));
    EXPECT_EQ(window.control(1001).rect, (Rect{11, 76, 203, 263}));
    EXPECT_EQ(window.itemText(1003, 10), "&Start");
    EXPECT_EQ(window.itemText(IDC_STATIC, 30), "?? \xB0"); // the template's UTF-8 as the program reads it
    EXPECT_FALSE(window.control(1006).enabled);
    EXPECT_FALSE(window.control(1020).visible);
    EXPECT_TRUE(window.hasItem(1011));
}

TEST_F(HeadlessDialogs, InputToHiddenOrDisabledControlsSendsNothing)
{
    HeadlessDialog window(OwnerDialog, &Menu, nullptr);
    window.enableItem(1003, false);
    window.clickButton(1003);
    window.clickButton(1020);                       // hidden
    window.chooseMenuItem(40999);                   // not in the menu
    EXPECT_FALSE(window.takeMessage().has_value()); // nothing was posted
    window.enableItem(1003, true);
    window.clickButton(1003);
    window.chooseMenuItem(40001);
    EXPECT_EQ(window.takeMessage(), (PostedMessage{WM_COMMAND, 1003, 0}));
    EXPECT_EQ(window.takeMessage(), (PostedMessage{WM_COMMAND, 40001, 0}));
}

TEST_F(HeadlessDialogs, TheOwnerTakesNoInputWhileItsDialogIsOpen)
{
    system.onDialogReady = [](HeadlessDialog& dialog) {
        EXPECT_FALSE(theOwner->takesInput());
        theOwner->clickButton(1003);
        theOwner->pressEscape();
        dialog.pressEscape();
        theOwner->post(WM_COMMAND, IDCANCEL, 0);
    };
    HeadlessDialog owner(OwnerDialog, &Menu, nullptr);
    theOwner = &owner;
    owner.chooseMenuItem(40001);
    owner.run(OwnerProc, 0);
    EXPECT_TRUE(owner.takesInput());
    EXPECT_EQ(system.runs()[0].result, 22);
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [](const Seen& s) { return s.message == WM_COMMAND && s.window == "owner"; }),
              2);
}

TEST_F(HeadlessDialogs, RecordingCanvasKeepsCallsAndClippedPixels)
{
    HeadlessDialog window(OwnerDialog, &Menu, nullptr);
    window.setItemSize(1001, {4, 3});
    DeviceContext* context = window.getItemDC(1001);
    ASSERT_NE(context, nullptr);
    context->fillRect({-1, -1, 2, 2}, SystemColour::WindowBackground);
    context->moveTo(3, 3);
    context->lineTo(3, -5);
    window.releaseItemDC(1001, context);
    const RecordingCanvas& canvas = *window.canvas(1001);
    EXPECT_EQ(canvas.commands(),
              (std::vector<DrawCommand>{{DrawCommand::Kind::FillRect, {-1, -1, 2, 2}, 0, 0},
                                        {DrawCommand::Kind::MoveTo, {}, 3, 3},
                                        {DrawCommand::Kind::LineTo, {}, 3, -5}}));
    EXPECT_EQ(canvas.pixel(0, 0), Pixel::Background);
    EXPECT_EQ(canvas.pixel(1, 1), Pixel::Background);
    EXPECT_EQ(canvas.pixel(2, 2), Pixel::Untouched);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(canvas.pixel(3, y), Pixel::Ink) << y;
}

} // namespace
