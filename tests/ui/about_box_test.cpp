#include "ui/about_box.h"

#include "resources/resources.h"
#include "support/headless_dialog.h"
#include "ui/app_instance.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace platform;

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        instance = Instance{resources::KorvaleResources(), &system};
        KeepAppInstance(&instance);
    }
    void TearDown() override { KeepAppInstance(nullptr); }

    HeadlessWindowSystem system;
    Instance instance;
};

TEST(AboutProc, OkAndCancelEndTheBoxWithOkAndEverythingElseIsIgnored)
{
    struct Case {
        std::uint32_t message;
        WParam wParam;
        bool ends;
    };
    const Case cases[] = {
        {WM_INITDIALOG, 0, false},
        {WM_COMMAND, IDOK, true},
        {WM_COMMAND, IDCANCEL, true},
        {WM_COMMAND, MakeWParam(IDOK, 1), true}, // the notification code is not looked at
        {WM_COMMAND, 3, false},
        {WM_COMMAND, MakeWParam(40001, 0), false},
        {WM_VSCROLL, SB_LINEUP, false},
        {WM_USER + 1, '5', false},
    };
    for (const Case& c : cases) {
        HeadlessDialog box(resources::AboutDialogTemplate, nullptr, nullptr);
        EXPECT_EQ(AboutProc(&box, c.message, c.wParam, 0), 0);
        EXPECT_EQ(box.dialogResult(), c.ends ? std::optional<std::intptr_t>(IDOK) : std::nullopt)
            << c.message << " " << c.wParam;
    }
}

TEST_F(AboutBoxTest, EnterEscapeOkAndTheCloseBoxAllCloseIt)
{
    const std::function<void(HeadlessDialog&)> inputs[] = {
        [](HeadlessDialog& box) { box.pressEnter(); },
        [](HeadlessDialog& box) { box.pressEscape(); },
        [](HeadlessDialog& box) { box.clickButton(IDOK); },
        [](HeadlessDialog& box) { box.clickCloseBox(); },
    };
    for (const auto& input : inputs) {
        system.onDialogReady = input;
        RunAboutBox(nullptr);
    }
    ASSERT_EQ(system.runs().size(), 4u);
    for (const auto& run : system.runs()) {
        EXPECT_EQ(run.templateId, resources::AboutDialog);
        EXPECT_EQ(run.result, IDOK);
    }
}

TEST_F(AboutBoxTest, TheOwnerGoesOnDecodingWhileTheBoxIsOpen)
{
    std::vector<WParam> keys;
    static std::vector<WParam>* received = nullptr;
    received = &keys;
    const auto ownerProc = [](WindowHandle window, std::uint32_t message, WParam wParam, LParam) -> std::intptr_t {
        if (message == WM_COMMAND && LoWord(wParam) == resources::AboutCommand) {
            RunAboutBox(window);
            window->endDialog(IDOK);
        }
        if (message == WM_USER + 1)
            received->push_back(wParam);
        return 1;
    };
    HeadlessDialog owner(resources::MainDialogTemplate, &resources::MainMenuTemplate, nullptr);
    system.onDialogReady = [&owner](HeadlessDialog& box) {
        EXPECT_FALSE(owner.takesInput());
        PostMessage(&owner, WM_USER + 1, '7', 0);
        PostMessage(&owner, WM_USER + 1, '#', 0);
        box.pressEnter();
    };
    owner.chooseMenuItem(resources::AboutCommand);
    EXPECT_EQ(owner.run(ownerProc, 0), IDOK);
    EXPECT_EQ(keys, (std::vector<WParam>{'7', '#'}));
    EXPECT_EQ(system.runs().size(), 1u);
}

TEST_F(AboutBoxTest, WithoutItsTemplateNothingOpens)
{
    const Instance empty{ResourceTable{}, &system};
    KeepAppInstance(&empty);
    RunAboutBox(nullptr);
    KeepAppInstance(nullptr);
    RunAboutBox(nullptr);
    EXPECT_TRUE(system.runs().empty());
}

} // namespace
