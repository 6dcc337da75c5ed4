#include "platform/window/dialog.h"
#include "support/headless_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <thread>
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
constexpr DialogTemplate OwnerDialog = {103, true, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, {0, 0, 383, 169},
                                        "MS Sans Serif", 8, 102, "Owner", OwnerControls};

constexpr ControlTemplate BoxControls[] = {
    {IDOK, ControlClass::Button, {129, 109, 50, 14}, Child | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, "OK"},
};
constexpr DialogTemplate BoxDialog = {104, false, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, {0, 0, 186, 130},
                                      "MS Sans Serif", 8, 0, "Box", BoxControls};
constexpr DialogTemplate MenuMissing = {106, false, 0, 0, {0, 0, 10, 10}, "", 8, 999, "", {}};

const DialogTemplate* const Dialogs[] = {&OwnerDialog, &BoxDialog, &MenuMissing};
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

TEST_F(HeadlessDialogs, IdsTheTemplateLacksAreIgnored)
{
    HeadlessDialog window(OwnerDialog, &Menu, nullptr);
    EXPECT_FALSE(window.hasItem(4242));
    window.setItemText(4242, "x");
    EXPECT_EQ(window.itemText(4242, 10), "");
    EXPECT_EQ(window.itemSize(4242), (Size{0, 0}));
    EXPECT_EQ(window.getItemDC(4242), nullptr);
    EXPECT_EQ(window.comboAddString(4242, "x"), CB_ERR);
    EXPECT_EQ(window.controls().size(), 7u);
}

TEST_F(HeadlessDialogs, RunDeliversInitDialogThenInputThenDestroy)
{
    HeadlessDialog window(OwnerDialog, &Menu, nullptr);
    const std::intptr_t result = window.run(OwnerProc, 77, [](HeadlessDialog& dialog) {
        dialog.clickScrollArrow(1011, SB_LINEUP);
        dialog.clickScrollArrow(1011, SB_LINEDOWN);
        dialog.clickButton(1003);
        dialog.pressEnter();
        dialog.pressEscape();
    });
    EXPECT_EQ(result, IDOK);
    const std::vector<Seen> expected = {
        {"owner", WM_INITDIALOG, 0, 77},
        {"owner", WM_VSCROLL, SB_LINEUP, 0},
        {"owner", WM_VSCROLL, SB_ENDSCROLL, 0},
        {"owner", WM_VSCROLL, SB_LINEDOWN, 0},
        {"owner", WM_VSCROLL, SB_ENDSCROLL, 0},
        {"owner", WM_COMMAND, MakeWParam(1003, BN_CLICKED), 0},
        {"owner", WM_COMMAND, IDOK, 0},
        {"owner", WM_COMMAND, IDCANCEL, 0},
        {"owner", WM_DESTROY, 0, 0},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(window.post(WM_USER, 0, 0)); // destroyed
}

TEST_F(HeadlessDialogs, InputToHiddenOrDisabledControlsSendsNothing)
{
    HeadlessDialog window(OwnerDialog, &Menu, nullptr);
    window.enableItem(1003, false);
    window.clickButton(1003);
    window.clickButton(1020); // hidden
    window.chooseMenuItem(40999); // not in the menu
    EXPECT_FALSE(window.takeMessage().has_value()); // nothing was posted
    window.enableItem(1003, true);
    window.clickButton(1003);
    window.chooseMenuItem(40001);
    EXPECT_EQ(window.takeMessage(), (PostedMessage{WM_COMMAND, 1003, 0}));
    EXPECT_EQ(window.takeMessage(), (PostedMessage{WM_COMMAND, 40001, 0}));
}

TEST_F(HeadlessDialogs, EnterSendsTheDefaultPushButton)
{
    HeadlessDialog box(BoxDialog, nullptr, nullptr);
    box.pressEnter();
    box.clickCloseBox();
    EXPECT_EQ(box.takeMessage(), (PostedMessage{WM_COMMAND, IDOK, 0}));
    EXPECT_EQ(box.takeMessage(), (PostedMessage{WM_COMMAND, IDCANCEL, 0}));
}

TEST_F(HeadlessDialogs, ANestedDialogKeepsDispatchingWhatIsPostedToItsOwner)
{
    system.onDialogReady = [](HeadlessDialog& dialog) {
        ASSERT_EQ(dialog.dialogTemplate()->id, 104);
        std::thread worker([] {
            // Posted to the owner from another thread while the box is open.
            for (int key = 0; key < 3; ++key)
                PostMessage(theOwner, WM_USER + 1, static_cast<WParam>('1' + key), key);
        });
        worker.join();
        dialog.pressEnter();
        theOwner->post(WM_COMMAND, IDCANCEL, 0); // handled once the box has closed
    };
    HeadlessDialog owner(OwnerDialog, &Menu, nullptr);
    theOwner = &owner;
    owner.chooseMenuItem(40001);
    const std::intptr_t result = owner.run(OwnerProc, 0);
    EXPECT_EQ(result, IDOK);
    const std::vector<Seen> expected = {
        {"owner", WM_INITDIALOG, 0, 0},
        {"owner", WM_COMMAND, 40001, 0},
        {"box", WM_INITDIALOG, 0, 5},
        {"owner", WM_USER + 1, '1', 0},
        {"owner", WM_USER + 1, '2', 1},
        {"owner", WM_USER + 1, '3', 2},
        {"box", WM_COMMAND, IDOK, 0},
        {"box", WM_DESTROY, 0, 0},
        {"box result", 0, 0, 11},
        {"owner", WM_COMMAND, IDCANCEL, 0},
        {"owner", WM_DESTROY, 0, 0},
    };
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(system.runs().size(), 1u);
    EXPECT_EQ(system.runs()[0].templateId, 104);
    EXPECT_EQ(system.runs()[0].result, 11);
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
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.message == WM_COMMAND && s.window == "owner"; }), 2);
}

TEST_F(HeadlessDialogs, MissingTemplatesOrMenusGiveMinusOne)
{
    EXPECT_EQ(DialogBoxParam(&instance, 999, nullptr, BoxProc, 0), -1);
    EXPECT_EQ(DialogBoxParam(&instance, 106, nullptr, BoxProc, 0), -1);
    EXPECT_EQ(DialogBoxParam(nullptr, 104, nullptr, BoxProc, 0), -1);
    const Instance noSystem{ResourceTable{Dialogs, Menus}, nullptr};
    EXPECT_EQ(DialogBoxParam(&noSystem, 104, nullptr, BoxProc, 0), -1);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(system.runs().empty());
}

TEST_F(HeadlessDialogs, EndingDuringInitDialogSkipsTheLoop)
{
    HeadlessDialog box(BoxDialog, nullptr, nullptr);
    const auto endAtOnce = [](WindowHandle window, std::uint32_t message, WParam, LParam) -> std::intptr_t {
        seen.push_back({"box", message, 0, 0});
        if (message == WM_INITDIALOG)
            window->endDialog(-7);
        return 0;
    };
    EXPECT_EQ(box.run(endAtOnce, 0), -7);
    EXPECT_EQ(seen, (std::vector<Seen>{{"box", WM_INITDIALOG, 0, 0}, {"box", WM_DESTROY, 0, 0}}));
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
    EXPECT_EQ(canvas.commands(), (std::vector<DrawCommand>{{DrawCommand::Kind::FillRect, {-1, -1, 2, 2}, 0, 0},
                                                           {DrawCommand::Kind::MoveTo, {}, 3, 3},
                                                           {DrawCommand::Kind::LineTo, {}, 3, -5}}));
    EXPECT_EQ(canvas.pixel(0, 0), Pixel::Background);
    EXPECT_EQ(canvas.pixel(1, 1), Pixel::Background);
    EXPECT_EQ(canvas.pixel(2, 2), Pixel::Untouched);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(canvas.pixel(3, y), Pixel::Ink) << y;
}

TEST_F(HeadlessDialogs, FontsAndSortedCombosFollowTheProgram)
{
    HeadlessDialog window(OwnerDialog, &Menu, nullptr);
    FontHandle font = CreateFixedPitchFont();
    ASSERT_NE(font, nullptr);
    window.setItemFont(1006, font);
    DeleteFont(font);
    DeleteFont(nullptr);
    EXPECT_TRUE(window.control(1006).fixedPitchFont);
    for (const char* name : {"beta", "Alpha", "gamma", "Beta"})
        window.comboSetItemData(1004, window.comboAddString(1004, name), name[0]);
    const auto& items = window.control(1004).comboItems;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].first, "Alpha");
    EXPECT_EQ(items[1].first, "beta");
    EXPECT_EQ(items[2].first, "Beta");
    EXPECT_EQ(items[3].first, "gamma");
    EXPECT_EQ(window.comboItemData(1004, 2), 'B');
}

} // namespace
