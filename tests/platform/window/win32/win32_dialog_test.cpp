// What only the Win32 window backend does, beside the behaviour every backend shows
// (window_conformance.h), on the system's own dialogs under Wine with an X display: the
// controls as the dialog manager makes them of the templates, and the numbers the program's
// messages travel under.
#include "platform/window/dialog.h"
#include "platform/window/win32/win32_dialog.h"
#include "resources/resources.h"

#include "support/win32_test_window_system.h"
#include "support/win32_window_probe.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The system's headers last, after every header of ours.
#include <windows.h>

namespace {

using namespace platform;
using platform::win32::Win32Dialog;
using namespace win32probe;

struct Seen {
    std::uint32_t message;
    WParam wParam;
    LParam lParam;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> seen;
// Ends a dialog of the recording procedure with wParam as the result.
constexpr std::uint32_t FinishMessage = WM_USER + 9;

std::intptr_t RecordingProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    seen.push_back({message, wParam, lParam});
    if (message == FinishMessage)
        window->endDialog(static_cast<std::intptr_t>(wParam));
    return 0;
}

std::vector<Seen> SeenOf(std::uint32_t message)
{
    std::vector<Seen> matching;
    for (const Seen& s : seen) {
        if (s.message == message)
            matching.push_back(s);
    }
    return matching;
}

class Win32DialogTest : public ::testing::Test {
protected:
    void SetUp() override { seen.clear(); }

    // Runs a dialog of the program's templates with the recording procedure; `inLoop` runs
    // once it is shown.
    std::intptr_t Run(int templateId, std::function<void(Win32Dialog&)> inLoop)
    {
        return system.run(instance, templateId, RecordingProc, std::move(inLoop));
    }

    win32::Win32TestWindowSystem system;
    Instance instance{resources::KorvaleResources(), &system};
};

// The style bits the system moves elsewhere when it creates a control: a border of edits and
// list boxes becomes a sunken client edge, and the vertical scroll bar of list and combo boxes
// appears only while their entries need it.
struct MovedStyle {
    std::uint32_t dropped = 0;
    std::uint32_t addedExStyle = 0;
};

MovedStyle MovedStyleOf(const ControlTemplate& control)
{
    constexpr std::uint32_t ClientEdge = 0x00000200;
    const std::uint32_t border = control.style & WS_BORDER;
    switch (control.controlClass) {
    case ControlClass::Edit:
        return {border, border != 0 ? ClientEdge : 0};
    case ControlClass::ListBox:
        return {border | WS_VSCROLL, border != 0 ? ClientEdge : 0};
    case ControlClass::ComboBox:
        return {WS_VSCROLL, 0};
    default:
        return {};
    }
}

std::u16string ClassName(ControlClass controlClass)
{
    switch (controlClass) {
    case ControlClass::Static:
        return u"Static";
    case ControlClass::Button:
        return u"Button";
    case ControlClass::Edit:
        return u"Edit";
    case ControlClass::ListBox:
        return u"ListBox";
    case ControlClass::ComboBox:
        return u"ComboBox";
    case ControlClass::ScrollBar:
        return u"ScrollBar";
    }
    return {};
}

class TemplateDialogs : public Win32DialogTest, public ::testing::WithParamInterface<int> {};

TEST_P(TemplateDialogs, AreMadeOfTheSystemsControlClassesWithTheTemplatesStyles)
{
    const DialogTemplate& source = *FindDialogTemplate(resources::KorvaleResources(), GetParam());
    Run(GetParam(), [&source](Win32Dialog& dialog) {
        const std::vector<ChildWindow> children = Children(dialog.nativeHandle());
        ASSERT_EQ(children.size(), source.controls.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            const ChildWindow& child = children[i];
            const ControlTemplate& control = source.controls[i];
            SCOPED_TRACE(testing::Message() << "control " << i << ", ID " << control.id);
            EXPECT_EQ(child.className, ClassName(control.controlClass));
            const MovedStyle moved = MovedStyleOf(control);
            const std::uint32_t kept = control.style & ~moved.dropped;
            EXPECT_EQ(child.style & kept, kept);
            EXPECT_EQ(child.exStyle & (control.exStyle | moved.addedExStyle), control.exStyle | moved.addedExStyle);
        }
        dialog.post(FinishMessage, IDOK, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Win32Dialog, TemplateDialogs,
                         ::testing::Values(resources::MainDialog, resources::AboutDialog, resources::ParametersDialog));

// This program carries korvale.exe's manifest (WINDOW_MANIFEST): every control class of the
// templates is then the one of Common Controls 6, themed as on the user's Windows, and the
// tests of this program see the dialogs as korvale.exe shows them.
TEST(Win32Controls, EveryClassOfTheTemplatesIsCommonControls6AsInTheReceiversManifest)
{
    for (const ControlClass controlClass : {ControlClass::Static, ControlClass::Button, ControlClass::Edit,
                                            ControlClass::ListBox, ControlClass::ComboBox, ControlClass::ScrollBar}) {
        const std::u16string name = ClassName(controlClass);
        ACTCTX_SECTION_KEYED_DATA found{};
        found.cbSize = sizeof found;
        EXPECT_TRUE(::FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_WINDOW_CLASS_REDIRECTION,
                                               reinterpret_cast<const wchar_t*>(name.c_str()), &found))
            << std::string(name.begin(), name.end()) << " is not redirected to Common Controls 6";
    }
}

TEST_F(Win32DialogTest, EveryProgramMessageTravelsUnderItsOwnNumber)
{
    constexpr std::uint32_t Last = WM_USER + win32::ProgramMessageCount - 1;
    Run(resources::MainDialog, [](Win32Dialog& dialog) {
        EXPECT_TRUE(dialog.post(Last, 7, -7));
        EXPECT_FALSE(dialog.post(Last + 1, 0, 0)); // beyond what the system's application range carries
        dialog.post(FinishMessage, IDOK, 0);
    });
    EXPECT_EQ(SeenOf(Last), (std::vector<Seen>{{Last, 7, -7}}));
    EXPECT_TRUE(SeenOf(Last + 1).empty());
}

} // namespace
