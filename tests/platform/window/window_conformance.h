// What every window backend must show, written once and run on each one through its driver
// (support/window_driver.h): the program's dialogs built from their templates, their controls
// and texts, input and the commands it becomes, posted messages while modal loops run, the
// keyboard focus, message boxes and drawing. Each test program instantiates the suite for its
// backend: INSTANTIATE_TYPED_TEST_SUITE_P(Name, WindowConformance, TheBackend), where TheBackend
// gives its capabilities and makes its driver (support/window_driver.h).
//
// What a backend cannot show, it says why (WindowCapabilities); a test checks the flag and
// tells what it leaves out, in its output and as the test property "not_asked".
#pragma once

#include "analysis/tone_detector.h"
#include "context/decoder_context.h"
#include "platform/audio/wave_input.h"
#include "platform/core/text_encoding.h"
#include "platform/window/dialog.h"
#include "resources/resources.h"
#include "settings/parameter_table.h"
#include "settings/parameters_dialog.h"
#include "settings/settings_store.h"
#include "ui/about_box.h"
#include "ui/app_instance.h"
#include "ui/laid_out_units.h"
#include "ui/main_window.h"
#include "ui/spectrum_axes.h"
#include "ui/spectrum_scale.h"
#include "ui/spectrum_view.h"
#include "ui/win_main.h"

#include "support/decoder_state.h"
#include "support/fake_wave_input.h"
#include "support/memory_registry.h"
#include "support/scratch_directory.h"
#include "support/service_scopes.h"
#include "support/window_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace windowconformance {

using platform::LParam;
using platform::WindowHandle;
using platform::WParam;

struct Seen {
    int dialog; // template ID
    std::uint32_t message;
    WParam wParam;
    LParam lParam;
    bool operator==(const Seen&) const = default;
};

inline std::vector<Seen> seen;
// Ends a dialog of the recording procedure with wParam as the result.
inline constexpr std::uint32_t FinishMessage = platform::WM_USER + 9;
// What the running test does with a message after it is recorded.
inline std::function<void(WindowHandle, std::uint32_t, WParam, LParam)> onMessage;
inline platform::WindowDriver* driver = nullptr; // the running test's

inline std::intptr_t RecordingProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    seen.push_back({driver->templateOf(window), message, wParam, lParam});
    if (onMessage)
        onMessage(window, message, wParam, lParam);
    if (message == FinishMessage)
        window->endDialog(static_cast<std::intptr_t>(wParam));
    return 0;
}

// What the procedures were handed, without the backend's own notifications.
inline std::vector<Seen> Significant()
{
    std::vector<Seen> significant;
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(significant),
                 [](const Seen& s) { return !driver->isOwnNotification(s.message, s.wParam); });
    return significant;
}

inline std::vector<Seen> SeenOf(std::uint32_t message)
{
    std::vector<Seen> matching;
    for (const Seen& s : Significant()) {
        if (s.message == message)
            matching.push_back(s);
    }
    return matching;
}

// The wParam of every WM_COMMAND seen.
inline std::vector<WParam> Commands()
{
    std::vector<WParam> commands;
    for (const Seen& s : SeenOf(platform::WM_COMMAND))
        commands.push_back(s.wParam);
    return commands;
}

// Says that a part of a test is not asked of this backend, and why.
inline void NotAsked(const platform::Capability& capability)
{
    ::testing::Test::RecordProperty("not_asked", capability.reasonIfNot);
    std::cout << "[ NOT ASKED ] " << capability.reasonIfNot << '\n';
}

// What the whole receiver runs on beside its window: settings in memory, wave input with the
// devices a test adds, the log in a scratch directory, the decoder as a fresh process finds it.
class ProgramServices {
public:
    ProgramServices()
    {
        ResetDecoderState();
        platform::InstallWaveInSystem(&waveIn);
        KeepLogDirectory(logs.file(""));
    }
    ~ProgramServices()
    {
        KeepLogDirectory({});
        platform::InstallWaveInSystem(nullptr);
    }
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

    platform::MemoryRegistry registry;
    RegistryScope registryScope{registry};
    platform::FakeWaveInSystem waveIn;
    ScratchDirectory logs;
};

// The boxes of the level scale's and the threshold line's labels in the frame.
inline std::vector<platform::Rect> LabelBoxes(const SpectrumGeometry& geometry, std::int32_t level, platform::Size size)
{
    SpectrumScaleMarks marks;
    ComputeSpectrumScaleMarks(geometry, level, size, LaidOutBaseUnits(resources::SpectrumFrame, size), marks);
    std::vector<platform::Rect> boxes;
    for (int i = 0; i < marks.tickCount; ++i)
        boxes.push_back(marks.ticks[i].box);
    boxes.push_back(marks.threshold.box);
    return boxes;
}

inline bool InAny(const std::vector<platform::Rect>& boxes, int x, int y)
{
    return std::any_of(boxes.begin(), boxes.end(), [x, y](const platform::Rect& box) {
        return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
    });
}

template <typename Backend> class WindowConformance : public ::testing::Test {
protected:
    static constexpr const platform::WindowCapabilities& Can = Backend::Capabilities;

    void SetUp() override
    {
        seen.clear();
        onMessage = nullptr;
        driver = &backend;
        KeepAppInstance(&instance);
    }
    void TearDown() override
    {
        KeepAppInstance(nullptr);
        backend.onShown = nullptr;
        onMessage = nullptr;
        driver = nullptr;
    }

    // Runs a dialog of the program's templates with the recording procedure; `whenShown` runs
    // in its loop once it is on the screen.
    std::intptr_t Run(int templateId, std::function<void(WindowHandle)> whenShown, LParam initParam = 0)
    {
        backend.onShown = [templateId, whenShown = std::move(whenShown)](WindowHandle dialog, int id) {
            if (id == templateId)
                whenShown(dialog);
        };
        return platform::DialogBoxParam(&instance, templateId, nullptr, RecordingProc, initParam);
    }

    // Once the condition holds, ends the dialog with `result`.
    void FinishWhen(WindowHandle dialog, std::function<bool()> condition, std::intptr_t result = platform::IDOK)
    {
        backend.whenTrue(dialog, std::move(condition),
                         [dialog, result] { dialog->post(FinishMessage, static_cast<WParam>(result), 0); });
    }

    // A template's text (UTF-8) as the backend's widgets show it.
    static std::u16string ShownTemplateText(std::string_view utf8)
    {
        return Can.unicodeWidgets.shown ? platform::Utf8ToUtf16(utf8)
                                        : platform::Windows1252ToUtf16(platform::Utf8ToWindows1252(utf8));
    }

    const std::unique_ptr<platform::WindowDriver> driven = Backend::MakeDriver();
    platform::WindowDriver& backend = *driven;
    platform::Instance instance{resources::KorvaleResources(), &backend.system()};
};

TYPED_TEST_SUITE_P(WindowConformance);

using namespace platform;

TYPED_TEST_P(WindowConformance, DialogsHoldTheirTemplatesControlsAtTheirDialogUnitPositions)
{
    auto& d = this->backend;
    for (const int templateId :
         {resources::MainDialog, resources::AboutDialog, resources::ParametersDialog, resources::LimitsDialog}) {
        SCOPED_TRACE(testing::Message() << "dialog " << templateId);
        const DialogTemplate& source = *FindDialogTemplate(resources::KorvaleResources(), templateId);
        this->Run(templateId, [&](WindowHandle dialog) {
            const Rect area = d.dialogUnitsToPixels(dialog, source.rect);
            EXPECT_EQ(d.clientSize(dialog), (Size{area.right - area.left, area.bottom - area.top}));
            EXPECT_EQ(d.caption(dialog), this->ShownTemplateText(source.caption));
            const std::vector<ShownControl> controls = d.controls(dialog);
            ASSERT_EQ(controls.size(), source.controls.size());
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const ShownControl& shown = controls[i];
                const ControlTemplate& control = source.controls[i];
                SCOPED_TRACE(testing::Message() << "control " << i << ", ID " << control.id);
                EXPECT_EQ(shown.id, control.id);
                const Rect expected = d.dialogUnitsToPixels(dialog, control.rect);
                if (control.controlClass == ControlClass::ComboBox && this->Can.closedComboBoxes.shown) {
                    EXPECT_EQ(shown.rect.left, expected.left);
                    EXPECT_EQ(shown.rect.top, expected.top);
                    EXPECT_EQ(shown.rect.right, expected.right);
                    EXPECT_LT(shown.rect.bottom, expected.bottom);
                } else {
                    if (control.controlClass == ControlClass::ComboBox)
                        NotAsked(this->Can.closedComboBoxes);
                    EXPECT_EQ(shown.rect, expected);
                }
                const bool captioned =
                    control.controlClass == ControlClass::Static || control.controlClass == ControlClass::Button;
                EXPECT_EQ(shown.text, captioned ? this->ShownTemplateText(control.text) : u"");
                const bool firstOfItsId = std::find_if(source.controls.begin(), source.controls.end(),
                                                       [&](const ControlTemplate& c) { return c.id == control.id; })
                    == source.controls.begin() + static_cast<std::ptrdiff_t>(i);
                if (firstOfItsId) {
                    // Addressed by its ID, as the program addresses it.
                    EXPECT_EQ(dialog->itemSize(control.id),
                              (Size{shown.rect.right - shown.rect.left, shown.rect.bottom - shown.rect.top}));
                    EXPECT_EQ(d.isEnabled(dialog, control.id), (control.style & WS_DISABLED) == 0);
                    EXPECT_EQ(d.isShown(dialog, control.id), (control.style & WS_VISIBLE) != 0);
                    if (captioned) {
                        EXPECT_EQ(dialog->itemText(control.id, 256), Utf8ToWindows1252(control.text));
                    }
                }
            }
            dialog->post(FinishMessage, IDOK, 0);
        });
    }
}

TYPED_TEST_P(WindowConformance, IdsTheDialogLacksAreIgnored)
{
    auto& d = this->backend;
    this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        const std::size_t controls = d.controls(dialog).size();
        EXPECT_FALSE(dialog->hasItem(4242));
        EXPECT_TRUE(dialog->hasItem(IDC_STATIC));
        dialog->setItemText(4242, "x");
        EXPECT_EQ(dialog->itemText(4242, 30), "");
        EXPECT_EQ(dialog->listAddString(4242, "x"), CB_ERR);
        EXPECT_EQ(dialog->comboAddString(4242, "x"), CB_ERR);
        EXPECT_EQ(dialog->itemSize(4242), (Size{}));
        EXPECT_EQ(dialog->getItemDC(4242), nullptr);
        EXPECT_EQ(d.controls(dialog).size(), controls);
        dialog->post(FinishMessage, IDOK, 0);
    });
}

TYPED_TEST_P(WindowConformance, TextsAreWindows1252AtTheProgramsSide)
{
    auto& d = this->backend;
    this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        const int units = resources::MainWindowParameterRows[0].unitsLabelId;
        EXPECT_EQ(dialog->itemText(units, 30), "?? 1"); // the template's caption "单位 1" as the program reads it
        dialog->setItemText(units,
                            "\xB0"
                            "C");
        EXPECT_EQ(d.shownText(dialog, units), u"°C");
        EXPECT_EQ(dialog->itemText(units, 30),
                  "\xB0"
                  "C");
        if (this->Can.unicodeWidgets.shown) {
            d.changeShownText(dialog, units, u"€ 单");
            EXPECT_EQ(dialog->itemText(units, 30), "\x80 ?");
        } else {
            NotAsked(this->Can.unicodeWidgets);
        }
        EXPECT_EQ(dialog->itemText(resources::StartStopButton, 10), "&Start");
        EXPECT_EQ(dialog->itemText(resources::StartStopButton, 4), "&St");
        EXPECT_EQ(dialog->itemText(resources::StartStopButton, 0), "");
        dialog->post(FinishMessage, IDOK, 0);
    });
}

TYPED_TEST_P(WindowConformance, EditsListsAndControlsStatesKeepWhatTheProgramGives)
{
    auto& d = this->backend;
    this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        dialog->appendEditText(resources::ActualEdit, "12");
        dialog->appendEditText(resources::ActualEdit, "3A");
        EXPECT_EQ(dialog->itemText(resources::ActualEdit, 100), "123A");
        dialog->setItemText(resources::ActualEdit, "a\r\nb");
        EXPECT_EQ(d.shownText(dialog, resources::ActualEdit), u"a" + d.shownLineBreak() + u"b");
        EXPECT_EQ(dialog->itemText(resources::ActualEdit, 100), "a\r\nb");
        dialog->appendEditText(resources::ActualEdit, "\xB0");
        EXPECT_EQ(d.shownText(dialog, resources::ActualEdit), u"a" + d.shownLineBreak() + u"b°");
        EXPECT_EQ(dialog->itemText(resources::ActualEdit, 100), "a\r\nb\xB0");
        EXPECT_FALSE(d.isEnabled(dialog, resources::ActualEdit));

        EXPECT_EQ(dialog->listAddString(resources::HistoryList, "AB 01"), 0);
        EXPECT_EQ(dialog->listAddString(resources::HistoryList, "CD 02"), 1);
        EXPECT_EQ(dialog->listAddString(resources::HistoryList, "AA 00"), 2); // the history is not sorted
        dialog->listSetSelection(resources::HistoryList, 1);
        EXPECT_EQ(d.listSelection(dialog, resources::HistoryList), 1);
        EXPECT_EQ(dialog->listCount(resources::HistoryList), 3);
        EXPECT_EQ(d.listEntries(dialog, resources::HistoryList),
                  (std::vector<std::u16string>{u"AB 01", u"CD 02", u"AA 00"}));
        dialog->listSetSelection(resources::HistoryList, 3);
        EXPECT_EQ(d.listSelection(dialog, resources::HistoryList), -1);

        dialog->enableItem(resources::DeviceList, false);
        EXPECT_FALSE(d.isEnabled(dialog, resources::DeviceList));
        dialog->enableItem(resources::DeviceList, true);
        EXPECT_TRUE(d.isEnabled(dialog, resources::DeviceList));
        const int lastValue = resources::MainWindowParameterRows[4].valueEditId;
        dialog->showItem(lastValue, false);
        EXPECT_FALSE(d.isShown(dialog, lastValue));
        dialog->showItem(lastValue, true);
        EXPECT_TRUE(d.isShown(dialog, lastValue));
        dialog->post(FinishMessage, IDOK, 0);
    });
    // Programmatic selections notify nothing.
    EXPECT_TRUE(Commands().empty());
}

TYPED_TEST_P(WindowConformance, CombosKeepTheirEntriesInTheProgramsOrderWithTheirData)
{
    auto& d = this->backend;
    struct Case {
        std::vector<const char*> added;
        std::vector<std::u16string> shown;               // in order
        std::vector<std::pair<int, std::intptr_t>> data; // index, data (the name's first byte)
    };
    // ASCII letters fold to one case, equal names keep their order, other bytes sort by value.
    const Case cases[] = {
        {{"USB Audio", "alsa default", "HDA Intel", "zeta", "\xE9t\xE9", "usb audio"},
         {u"alsa default", u"HDA Intel", u"USB Audio", u"usb audio", u"zeta", u"été"},
         {{2, 'U'}, {3, 'u'}, {6, CB_ERR}, {-1, CB_ERR}}},
        {{"beta", "Alpha", "gamma", "Beta"}, {u"Alpha", u"beta", u"Beta", u"gamma"}, {{2, 'B'}, {4, CB_ERR}}},
    };
    for (const Case& c : cases) {
        this->Run(resources::MainDialog, [&](WindowHandle dialog) {
            EXPECT_EQ(dialog->comboSelection(resources::DeviceList), CB_ERR);
            for (const char* name : c.added)
                dialog->comboSetItemData(resources::DeviceList, dialog->comboAddString(resources::DeviceList, name),
                                         name[0]);
            EXPECT_EQ(dialog->comboSelection(resources::DeviceList), CB_ERR); // adding selects nothing
            EXPECT_EQ(d.comboEntries(dialog, resources::DeviceList), c.shown);
            for (const auto& [index, data] : c.data)
                EXPECT_EQ(dialog->comboItemData(resources::DeviceList, index), data) << index;
            dialog->comboSetSelection(resources::DeviceList, 1);
            EXPECT_EQ(dialog->comboSelection(resources::DeviceList), 1);
            if (this->Can.comboTextIsSelection.shown)
                EXPECT_EQ(dialog->itemText(resources::DeviceList, 30), Utf16ToWindows1252(c.shown[1]));
            else
                NotAsked(this->Can.comboTextIsSelection);
            dialog->comboSetSelection(resources::DeviceList, static_cast<int>(c.added.size()));
            EXPECT_EQ(dialog->comboSelection(resources::DeviceList), CB_ERR);
            dialog->post(FinishMessage, IDOK, 0);
        });
    }
    EXPECT_TRUE(Commands().empty());
}

TYPED_TEST_P(WindowConformance, TheFixedPitchFontOutlivesTheProgramsHandle)
{
    auto& d = this->backend;
    this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        FontHandle font = CreateFixedPitchFont();
        ASSERT_NE(font, nullptr);
#ifdef _WIN32
        EXPECT_NE(font->systemFont, nullptr); // on Windows a font of the system's, whatever the backend
#endif
        dialog->setItemFont(resources::DecoderWindowEdit, font);
        DeleteFont(font);
        DeleteFont(nullptr);
        EXPECT_TRUE(d.drawsFixedPitch(dialog, resources::DecoderWindowEdit));
        EXPECT_FALSE(d.drawsWithDialogFont(dialog, resources::DecoderWindowEdit));
        dialog->setItemFont(resources::DecoderWindowEdit, nullptr);
        EXPECT_TRUE(d.drawsWithDialogFont(dialog, resources::DecoderWindowEdit));
        dialog->post(FinishMessage, IDOK, 0);
    });
}

TYPED_TEST_P(WindowConformance, TheMenuIsTheTemplatesAndItsItemsSendTheirCommands)
{
    auto& d = this->backend;
    std::vector<WParam> chosen;
    this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        std::vector<ShownMenuPopup> expected;
        for (const MenuPopupTemplate& popup : resources::MainMenuTemplate.popups) {
            ShownMenuPopup& entry = expected.emplace_back(ShownMenuPopup{this->ShownTemplateText(popup.text), {}});
            for (const MenuItemTemplate& item : popup.items)
                entry.items.push_back({this->ShownTemplateText(item.text), item.commandId});
        }
        EXPECT_EQ(d.menu(dialog), expected);
        // A chosen item sends its ID with the notification code 0.
        for (const MenuPopupTemplate& popup : resources::MainMenuTemplate.popups) {
            for (const MenuItemTemplate& item : popup.items) {
                chosen.push_back(MakeWParam(item.commandId, 0));
                d.chooseMenuItem(dialog, item.commandId);
            }
        }
        this->FinishWhen(dialog, [&] { return Commands().size() >= chosen.size(); });
    });
    EXPECT_EQ(Commands(), chosen);
    EXPECT_EQ(chosen.size(), 4u);
}

TYPED_TEST_P(WindowConformance, InputReachesTheProcedureInOrderBetweenInitDialogAndDestroy)
{
    auto& d = this->backend;
    WindowHandle mainWindow = nullptr;
    onMessage = [](WindowHandle window, std::uint32_t message, WParam wParam, LParam) {
        if (message == WM_COMMAND && LoWord(wParam) == IDCANCEL)
            window->endDialog(IDOK);
    };
    const std::intptr_t result = this->Run(
        resources::MainDialog,
        [&](WindowHandle dialog) {
            mainWindow = dialog;
            d.clickScrollArrow(dialog, resources::ThresholdScroll, SB_LINEUP);
            d.clickScrollArrow(dialog, resources::ThresholdScroll, SB_LINEDOWN);
            d.pressKey(dialog, Key::Enter); // no push button has the focus: IDOK
            d.click(dialog, resources::StartStopButton);
            d.pressKey(dialog, Key::Escape);
        },
        77);
    EXPECT_EQ(result, IDOK);
    const std::vector<Seen> expected = {
        {resources::MainDialog, WM_INITDIALOG, 0, 77},
        {resources::MainDialog, WM_VSCROLL, SB_LINEUP, 0},
        {resources::MainDialog, WM_VSCROLL, SB_ENDSCROLL, 0},
        {resources::MainDialog, WM_VSCROLL, SB_LINEDOWN, 0},
        {resources::MainDialog, WM_VSCROLL, SB_ENDSCROLL, 0},
        {resources::MainDialog, WM_COMMAND, IDOK, 0},
        {resources::MainDialog, WM_COMMAND, MakeWParam(resources::StartStopButton, BN_CLICKED), 0},
        {resources::MainDialog, WM_COMMAND, IDCANCEL, 0},
        {resources::MainDialog, WM_DESTROY, 0, 0},
    };
    EXPECT_EQ(Significant(), expected);
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_FALSE(mainWindow->post(WM_USER, 0, 0)); // the dialog has ended
}

TYPED_TEST_P(WindowConformance, EnterEscapeAndTheCloseBoxBecomeCommands)
{
    auto& d = this->backend;
    const bool focus = this->Can.keyboardFocus.shown;
    std::vector<WParam> expected = {IDOK, IDCANCEL, IDCANCEL, resources::StartStopButton};
    if (focus)
        expected.insert(expected.begin() + 3, resources::StartStopButton); // Enter in the focused push button
    else
        NotAsked(this->Can.keyboardFocus);
    this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        if (focus)
            d.giveFocus(dialog, resources::DeviceList);
        d.pressKey(dialog, Key::Enter); // no push button has the focus
        d.pressKey(dialog, Key::Escape);
        d.clickCloseBox(dialog);
        d.whenTrue(
            dialog, [] { return Commands().size() == 3; },
            [&, dialog] {
                if (focus) {
                    d.giveFocus(dialog, resources::StartStopButton);
                    d.pressKey(dialog, Key::Enter); // the focused push button's own command
                }
                d.click(dialog, resources::StartStopButton);
                this->FinishWhen(
                    dialog, [&] { return Commands().size() == expected.size(); }, 5);
            });
    });
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(SeenOf(WM_CLOSE).size(), this->Can.closeBoxSendsClose ? 1u : 0u);
    // The backend's own messages from WM_USER on (the dialog manager's DM_GETDEFID for Enter) stay its own.
    EXPECT_TRUE(SeenOf(WM_USER).empty());
}

TYPED_TEST_P(WindowConformance, EveryWayOutOfTheAboutBoxIsItsDefaultButtonOrCancel)
{
    auto& d = this->backend;
    struct Exit {
        const char* name;
        std::function<void(WindowHandle)> act;
        WParam command;
    };
    const Exit exits[] = {
        {"Enter", [&](WindowHandle box) { d.pressKey(box, Key::Enter); }, IDOK},
        {"Enter on the keypad", [&](WindowHandle box) { d.pressKey(box, Key::KeypadEnter); }, IDOK},
        {"Escape", [&](WindowHandle box) { d.pressKey(box, Key::Escape); }, IDCANCEL},
        {"the close box", [&](WindowHandle box) { d.clickCloseBox(box); }, IDCANCEL},
        {"the OK button", [&](WindowHandle box) { d.click(box, IDOK); }, IDOK},
    };
    // The About box's own procedure, its messages recorded.
    onMessage = [](WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
        AboutProc(window, message, wParam, lParam);
    };
    for (const Exit& exit : exits) {
        seen.clear();
        d.onShown = [&exit](WindowHandle box, int) { exit.act(box); };
        EXPECT_EQ(DialogBoxParam(&this->instance, resources::AboutDialog, nullptr, RecordingProc, 0), IDOK)
            << exit.name;
        EXPECT_EQ(Commands(), std::vector<WParam>{exit.command}) << exit.name;
    }
}

TYPED_TEST_P(WindowConformance, EnterInAFocusedEditIsTheDefaultButtonOfTheParametersDialog)
{
    auto& d = this->backend;
    const int units = resources::FirstParameterEdit + 3;
    this->Run(resources::ParametersDialog, [&](WindowHandle dialog) {
        dialog->setItemText(units,
                            "\xB0"
                            "C");
        EXPECT_EQ(d.shownText(dialog, units), u"°C");
        EXPECT_TRUE(d.isEnabled(dialog, units));
        if (this->Can.keyboardFocus.shown)
            d.giveFocus(dialog, units);
        else
            NotAsked(this->Can.keyboardFocus);
        const auto pressEnterAndEscape = [&, dialog] {
            d.pressKey(dialog, Key::Enter);
            d.pressKey(dialog, Key::Escape);
            this->FinishWhen(
                dialog, [] { return Commands().size() == 2; }, 0);
        };
        if (this->Can.typing.shown) {
            d.type(dialog, units, u"µ");
            d.whenTrue(
                dialog,
                [dialog, units] {
                    return dialog->itemText(units, 30)
                        == "\xB0"
                           "C\xB5";
                },
                pressEnterAndEscape);
        } else {
            NotAsked(this->Can.typing);
            pressEnterAndEscape();
        }
    });
    EXPECT_EQ(Commands(), (std::vector<WParam>{IDOK, IDCANCEL}));
}

TYPED_TEST_P(WindowConformance, TheProgramPutsTheFocusOnAnEditWithItsTextSelected)
{
    auto& d = this->backend;
    const int offset = resources::FirstParameterEdit + 1;
    const int units = resources::FirstParameterEdit + 7;
    this->Run(resources::ParametersDialog, [&](WindowHandle dialog) {
        dialog->setItemText(offset, "1,5");
        dialog->setItemText(units,
                            "\xB0"
                            "C");
        dialog->focusEdit(offset);
        EXPECT_EQ(d.focusedItem(dialog), offset);
        EXPECT_EQ(d.selectedText(dialog, offset), u"1,5");
        dialog->focusEdit(units);
        EXPECT_EQ(d.focusedItem(dialog), units);
        EXPECT_EQ(d.selectedText(dialog, units), u"°C");
        dialog->post(FinishMessage, IDOK, 0);
    });
}

// Typed into a field of the Parameters dialog, then OK: what is not a number is refused with a
// message naming the field and the text, the field is marked, and nothing is stored.
TYPED_TEST_P(WindowConformance, TheParametersDialogRefusesWhatIsNotANumber)
{
    auto& d = this->backend;
    const bool modal = this->Can.modalMessageBoxes.shown;
    if (!modal)
        NotAsked(this->Can.modalMessageBoxes);
    if (!this->Can.typing.shown)
        NotAsked(this->Can.typing);
    const int firstOffset = resources::FirstParameterEdit + 1;
    const struct {
        int edit;
        std::string typed;
        std::string message; // empty: accepted
    } cases[] = {
        {firstOffset, "abc", "The offset of parameter 1 must be a number such as -1.5 or 2e-3, not \"abc\"."},
        {firstOffset + 1, "1,5", "The multiplier of parameter 1 must be a number such as -1.5 or 2e-3, not \"1,5\"."},
        {firstOffset + 4, "2e400", "The offset of parameter 2 must be a number such as -1.5 or 2e-3, not \"2e400\"."},
        {firstOffset + 17, "", "The multiplier of parameter 5 must be a number such as -1.5 or 2e-3, not \"\"."},
        {firstOffset + 8, "inf", "The offset of parameter 3 must be a number such as -1.5 or 2e-3, not \"inf\"."},
        {firstOffset + 9, " 1", "The multiplier of parameter 3 must be a number such as -1.5 or 2e-3, not \" 1\"."},
        {firstOffset + 12, "1234567890.12345678901234567890",
         "The offset of parameter 4 must be at most 29 characters long, not \"1234567890.12345678901234567890\"."},
        {resources::NumParametersEdit, "3abc",
         "The number of parameters must be a whole number from 1 to 5, not \"3abc\"."},
        {resources::NumParametersEdit, "2.0",
         "The number of parameters must be a whole number from 1 to 5, not \"2.0\"."},
        {firstOffset, "-1.5", ""},
        {firstOffset + 1, "2e-3", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.typed << "\" in edit " << c.edit);
        const ProgramServices services;
        settings::LoadParameters(TheDecoderContext()); // the defaults stored, as after a first run
        const int storedBefore = services.registry.valuesSet();
        ShownMessageBox box;
        int marked = 0;
        std::u16string selected;
        d.onShown = [&](WindowHandle dialog, int) {
            const auto afterTheBox = [&, dialog] {
                d.whenTrue(
                    dialog, [&, dialog] { return d.takesInput(dialog) && d.focusedItem(dialog) == c.edit; },
                    [&, dialog] {
                        marked = d.focusedItem(dialog);
                        selected = d.selectedText(dialog, c.edit);
                        d.click(dialog, IDCANCEL);
                    });
            };
            if (!c.message.empty() && modal) {
                d.whenMessageBoxShown(dialog, [&, dialog, afterTheBox](const ShownMessageBox& shown) {
                    box = shown;
                    d.answerMessageBox(dialog);
                    afterTheBox();
                });
            } else if (!c.message.empty()) {
                d.whenTrue(
                    dialog, [&d, dialog] { return !d.lastMessageBox(dialog).text.empty(); },
                    [&, dialog, afterTheBox] {
                        box = d.lastMessageBox(dialog);
                        afterTheBox();
                    });
            }
            const auto pressOk = [&d, dialog] { d.click(dialog, IDOK); };
            dialog->setItemText(c.edit, this->Can.typing.shown ? "" : c.typed);
            if (this->Can.typing.shown) {
                d.type(dialog, c.edit, Windows1252ToUtf16(c.typed));
                d.whenTrue(
                    dialog, [&, dialog] { return dialog->itemText(c.edit, 256) == c.typed; }, pressOk);
            } else {
                pressOk();
            }
        };
        const std::intptr_t result =
            DialogBoxParam(&this->instance, resources::ParametersDialog, nullptr, settings::ParametersDialogProc, 0);
        char stored[settings::SettingSize] = {};
        if (c.message.empty()) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(services.registry.valuesSet() - storedBefore, 21);
            EXPECT_EQ(settings::ReadSetting(c.edit == firstOffset ? "ParameterOffset1" : "ParameterMultiplier1", stored,
                                            sizeof stored),
                      1);
            EXPECT_EQ(stored, c.typed);
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(box.text, Windows1252ToUtf16(c.message));
        EXPECT_EQ(box.caption, u"KORVALE");
        EXPECT_TRUE(box.warning);
        EXPECT_TRUE(box.owned);
        EXPECT_EQ(marked, c.edit);
        EXPECT_EQ(selected, Windows1252ToUtf16(c.typed));
        EXPECT_EQ(services.registry.valuesSet(), storedBefore) << "nothing is stored";
    }
}

TYPED_TEST_P(WindowConformance, UserChoicesInListsAndCombosNotify)
{
    auto& d = this->backend;
    this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        dialog->listAddString(resources::HistoryList, "AB 01");
        dialog->listAddString(resources::HistoryList, "CD 02");
        d.chooseListEntry(dialog, resources::HistoryList, 1);
        d.whenTrue(
            dialog, [] { return Commands().size() == 1; },
            [&, dialog] {
                EXPECT_EQ(d.listSelection(dialog, resources::HistoryList), 1);
                dialog->comboAddString(resources::DeviceList, "one");
                d.chooseComboEntry(dialog, resources::DeviceList, 0);
                d.whenTrue(
                    dialog, [] { return Commands().size() == 2; },
                    [dialog] {
                        EXPECT_EQ(dialog->comboSelection(resources::DeviceList), 0);
                        dialog->post(FinishMessage, IDOK, 0);
                    });
            });
    });
    EXPECT_EQ(Commands(),
              (std::vector<WParam>{MakeWParam(resources::HistoryList, LBN_SELCHANGE),
                                   MakeWParam(resources::DeviceList, CBN_SELCHANGE)}));
}

TYPED_TEST_P(WindowConformance, PostsFromAnotherThreadReachTheOwnerWhileItsDialogIsOpen)
{
    auto& d = this->backend;
    WindowHandle mainWindow = nullptr;
    WindowHandle aboutBox = nullptr;
    std::vector<bool> aboutOpenAtKey;
    bool ownedAndModal = false;
    bool ownerBackAfterwards = false;
    d.onShown = [&](WindowHandle dialog, int templateId) {
        if (templateId == resources::MainDialog) {
            mainWindow = dialog;
            dialog->post(WM_COMMAND, resources::AboutCommand, 0);
            return;
        }
        aboutBox = dialog;
        ownedAndModal = d.isOwnedBy(dialog, mainWindow) && !d.takesInput(mainWindow);
        std::thread worker([&] {
            PostMessage(mainWindow, WM_USER, 0, 0);
            for (int key = 0; key < 3; ++key)
                PostMessage(mainWindow, WM_USER + 1, static_cast<WParam>('1' + key), key);
        });
        worker.join();
    };
    onMessage = [&](WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
        if (d.templateOf(window) == resources::AboutDialog) {
            if (message == WM_COMMAND && LoWord(wParam) == IDCANCEL)
                window->endDialog(11);
            return;
        }
        if (message == WM_COMMAND && LoWord(wParam) == resources::AboutCommand) {
            const std::intptr_t result =
                DialogBoxParam(&this->instance, resources::AboutDialog, window, RecordingProc, 5);
            seen.push_back({0, 0, 0, result}); // the box's result, once it has closed
            ownerBackAfterwards = d.takesInput(window);
            window->endDialog(IDOK);
        }
        if (message == WM_USER + 1) {
            aboutOpenAtKey.push_back(aboutBox != nullptr && d.isOpen(aboutBox));
            if (lParam == 2)
                d.pressKey(aboutBox, Key::Escape);
        }
    };
    EXPECT_EQ(DialogBoxParam(&this->instance, resources::MainDialog, nullptr, RecordingProc, 0), IDOK);
    EXPECT_TRUE(ownedAndModal);
    EXPECT_TRUE(ownerBackAfterwards);
    EXPECT_EQ(aboutOpenAtKey, (std::vector<bool>{true, true, true}));
    const std::vector<Seen> expected = {
        {resources::MainDialog, WM_INITDIALOG, 0, 0},  {resources::MainDialog, WM_COMMAND, resources::AboutCommand, 0},
        {resources::AboutDialog, WM_INITDIALOG, 0, 5}, {resources::MainDialog, WM_USER, 0, 0},
        {resources::MainDialog, WM_USER + 1, '1', 0},  {resources::MainDialog, WM_USER + 1, '2', 1},
        {resources::MainDialog, WM_USER + 1, '3', 2},  {resources::AboutDialog, WM_COMMAND, IDCANCEL, 0},
        {resources::AboutDialog, WM_DESTROY, 0, 0},    {0, 0, 0, 11},
        {resources::MainDialog, WM_DESTROY, 0, 0},
    };
    EXPECT_EQ(Significant(), expected);
    EXPECT_EQ(d.dialogsRun(), 2u);
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_FALSE(mainWindow->post(WM_USER, 0, 0)); // the window is gone
}

TYPED_TEST_P(WindowConformance, EndingDuringInitDialogSkipsTheLoop)
{
    onMessage = [](WindowHandle window, std::uint32_t message, WParam, LParam) {
        if (message == WM_INITDIALOG)
            window->endDialog(-7);
    };
    this->backend.onShown = [](WindowHandle, int) { ADD_FAILURE() << "a dialog ended in WM_INITDIALOG showed"; };
    EXPECT_EQ(DialogBoxParam(&this->instance, resources::AboutDialog, nullptr, RecordingProc, 0), -7);
    EXPECT_EQ(
        Significant(),
        (std::vector<Seen>{{resources::AboutDialog, WM_INITDIALOG, 0, 0}, {resources::AboutDialog, WM_DESTROY, 0, 0}}));
}

TYPED_TEST_P(WindowConformance, MissingTemplatesOrMenusGiveMinusOne)
{
    constexpr DialogTemplate MenuMissing = {106, false, 0, 0, {0, 0, 10, 10}, "", 8, 999, "", {}};
    const DialogTemplate* const dialogs[] = {&resources::AboutDialogTemplate, &MenuMissing};
    const Instance partial{ResourceTable{dialogs, {}}, &this->backend.system()};
    EXPECT_EQ(DialogBoxParam(&partial, 999, nullptr, RecordingProc, 0), -1);
    EXPECT_EQ(DialogBoxParam(&partial, 106, nullptr, RecordingProc, 0), -1);
    EXPECT_EQ(DialogBoxParam(nullptr, resources::AboutDialog, nullptr, RecordingProc, 0), -1);
    const Instance noSystem{ResourceTable{dialogs, {}}, nullptr};
    EXPECT_EQ(DialogBoxParam(&noSystem, resources::AboutDialog, nullptr, RecordingProc, 0), -1);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(this->backend.dialogsRun(), 0u);
}

TYPED_TEST_P(WindowConformance, MessageBoxesAreOwnedAndModalAndKeepDispatching)
{
    auto& d = this->backend;
    const bool modal = this->Can.modalMessageBoxes.shown;
    ShownMessageBox box;
    bool ownerTakesInput = true;
    this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        if (modal) {
            d.whenMessageBoxShown(dialog, [&, dialog](const ShownMessageBox& shown) {
                box = shown;
                ownerTakesInput = d.takesInput(dialog);
                dialog->post(WM_USER, 0, 0); // dispatched while the box is open
                d.whenTrue(
                    dialog, [] { return SeenOf(WM_USER).size() == 1; }, [&d, dialog] { d.answerMessageBox(dialog); });
            });
        } else {
            NotAsked(this->Can.modalMessageBoxes);
        }
        EXPECT_EQ(dialog->messageBox("Could not open log file \xB0", "KORVALE", MB_OK | MB_ICONWARNING), IDOK);
        if (modal) {
            EXPECT_EQ(SeenOf(WM_USER).size(), 1u);
            EXPECT_FALSE(ownerTakesInput);
        } else {
            box = d.lastMessageBox(dialog);
        }
        EXPECT_TRUE(d.takesInput(dialog));
        dialog->post(FinishMessage, IDOK, 0);
    });
    EXPECT_EQ(box.text, u"Could not open log file °");
    EXPECT_EQ(box.caption, u"KORVALE");
    EXPECT_TRUE(box.warning);
    EXPECT_TRUE(box.owned);
}

// A timer's WM_TIMER comes to the procedure with its ID, period after period among the other
// messages, until it is killed; a timer killed before its first period has passed sends none.
TYPED_TEST_P(WindowConformance, TimersTickUntilTheyAreKilled)
{
    auto& d = this->backend;
    std::size_t ticksWhenKilled = 0;
    this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        dialog->setTimer(7, 10);
        dialog->setTimer(8, 10);
        dialog->killTimer(8);
        dialog->killTimer(9); // never set
        d.whenTrue(
            dialog, [] { return SeenOf(WM_TIMER).size() >= 3; },
            [&ticksWhenKilled, dialog] {
                dialog->killTimer(7);
                ticksWhenKilled = SeenOf(WM_TIMER).size();
                dialog->post(FinishMessage, IDOK, 0);
            });
    });
    EXPECT_GE(ticksWhenKilled, 3u);
    for (const Seen& tick : SeenOf(WM_TIMER)) {
        EXPECT_EQ(tick.dialog, resources::MainDialog);
        EXPECT_EQ(tick.wParam, 7u);
        EXPECT_EQ(tick.lParam, 0);
    }
}

TYPED_TEST_P(WindowConformance, DrawingGoesIntoTheControlClippedToIt)
{
    auto& d = this->backend;
    this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        const Size size = dialog->itemSize(resources::SpectrumFrame);
        ASSERT_GT(size.height, 100);
        const Rect where = d.controls(dialog)[0].rect; // the frame is the first control
        const bool surface = this->Can.dialogSurface.shown;
        if (!surface)
            NotAsked(this->Can.dialogSurface);
        const std::uint32_t aboveFrame = surface ? d.dialogPixel(dialog, where.left + 5, where.top - 2) : 0;
        DeviceContext* context = dialog->getItemDC(resources::SpectrumFrame);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(dialog->getItemDC(resources::SpectrumFrame), context); // held until released
        context->fillRect({0, 0, size.width, size.height}, SystemColour::WindowBackground);
        context->moveTo(5, size.height);
        context->lineTo(5, -50); // reaches above the frame
        context->moveTo(0, 100);
        context->lineTo(size.width, 100);
        dialog->releaseItemDC(resources::SpectrumFrame, context);
        const DrawnImage shown = d.drawnImage(dialog, resources::SpectrumFrame);
        ASSERT_EQ(shown.size, size);
        EXPECT_EQ(shown.at(5, 0), Shade::Ink);
        EXPECT_EQ(shown.at(5, size.height - 1), Shade::Ink);
        EXPECT_EQ(shown.at(size.width - 1, 100), Shade::Ink);
        EXPECT_EQ(shown.at(6, 50), Shade::Background);
        EXPECT_EQ(shown.at(0, 0), Shade::Background); // the fill covers the frame's own border
        if (surface) {
            EXPECT_EQ(d.dialogPixel(dialog, where.left + 5, where.top - 2), aboveFrame);
            EXPECT_NE(aboveFrame, d.inkColour());
        }
        dialog->post(FinishMessage, IDOK, 0);
    });
}

TYPED_TEST_P(WindowConformance, TheSpectrumViewDrawsPixelForPixel)
{
    auto& d = this->backend;
    std::vector<std::int32_t> oneTone(analysis::BinCount, 1);
    oneTone[11] = 20000;
    std::vector<std::int32_t> twoTonesOverARamp(analysis::BinCount);
    for (std::int32_t k = 0; k < analysis::BinCount; ++k)
        twoTonesOverARamp[static_cast<std::size_t>(k)] = k == 11 ? 20000 : k == 40 ? 7000 : 1 + 40 * k;
    DecoderContext& context = TheDecoderContext();
    context.ContextLock.create();
    context.analyser.lock.create();
    SetDetectionLevel(context, 10000);
    SetRunning(context, 1);
    context.analyser.peak = 20000;
    for (const std::vector<std::int32_t>* magnitudes : {&oneTone, &twoTonesOverARamp}) {
        StoreSpectrumSnapshot(context, magnitudes->data());
        this->Run(resources::MainDialog, [&](WindowHandle dialog) {
            DrawSpectrum(TheDecoderContext(), dialog);
            const Size size = dialog->itemSize(resources::SpectrumFrame);
            SpectrumGeometry geometry;
            ComputeSpectrumGeometry(magnitudes->data(), 20000, 10000, size.width, size.height, geometry);
            std::vector<bool> ink(static_cast<std::size_t>(size.width * size.height), false);
            const auto at = [&size](int x, int y) { return static_cast<std::size_t>(y * size.width + x); };
            for (std::int32_t k = 0; k < analysis::BinCount; ++k)
                for (int x = geometry.barLeft[k]; x < geometry.barRight[k]; ++x)
                    for (int y = std::max(geometry.barTop[k] + 1, 0); y < size.height; ++y)
                        ink[at(x, y)] = true;
            for (int x = 0; x < size.width; ++x)
                ink[at(x, geometry.thresholdY)] = true;
            const std::vector<Rect> labels = LabelBoxes(geometry, 10000, size);
            const DrawnImage shown = d.drawnImage(dialog, resources::SpectrumFrame);
            ASSERT_EQ(shown.size, size);
            int wrong = 0;
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    if (InAny(labels, x, y))
                        continue; // the scale's and the line's labels (below)
                    const Shade expected = ink[at(x, y)] ? Shade::Ink : Shade::Background;
                    if (shown.at(x, y) != expected && ++wrong <= 5)
                        ADD_FAILURE() << "pixel " << x << ", " << y << " is not "
                                      << (ink[at(x, y)] ? "ink" : "background");
                }
            }
            EXPECT_EQ(wrong, 0);
            dialog->post(FinishMessage, IDOK, 0);
        });
    }
    SetRunning(context, 0);
    context.analyser.peak = 0;
    context.analyser.lock.destroy();
    context.ContextLock.destroy();
}

// The level scale and the threshold line's label inside the frame's edge, over bars that reach
// above the frame (each covers its columns' every row): outside the labels' boxes every pixel stays the bars' ink;
// inside them the bars give way to the window background, on which each label's text is drawn.
TYPED_TEST_P(WindowConformance, TheScaleAndTheThresholdLabelReadOnTheBackgroundNotOnTheBars)
{
    auto& d = this->backend;
    DecoderContext& context = TheDecoderContext();
    context.ContextLock.create();
    context.analyser.lock.create();
    SetDetectionLevel(context, 9000);
    SetRunning(context, 1);
    context.analyser.peak = 43000;
    const std::vector<std::int32_t> fullHeight(analysis::BinCount, 1000000);
    StoreSpectrumSnapshot(context, fullHeight.data());
    this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        DrawSpectrum(TheDecoderContext(), dialog);
        const Size size = dialog->itemSize(resources::SpectrumFrame);
        SpectrumGeometry geometry;
        ComputeSpectrumGeometry(fullHeight.data(), 43000, 9000, size.width, size.height, geometry);
        SpectrumScaleMarks marks;
        ComputeSpectrumScaleMarks(geometry, 9000, size, LaidOutBaseUnits(resources::SpectrumFrame, size), marks);
        EXPECT_GE(marks.tickCount, 3);
        const std::vector<Rect> boxes = LabelBoxes(geometry, 9000, size);
        const DrawnImage shown = d.drawnImage(dialog, resources::SpectrumFrame);
        ASSERT_EQ(shown.size, size);
        int wrong = 0;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                if (!InAny(boxes, x, y) && shown.at(x, y) != Shade::Ink && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " outside the labels is not the bars' ink";
            }
        }
        EXPECT_EQ(wrong, 0);
        std::vector<SpectrumLabel> labels(marks.ticks, marks.ticks + marks.tickCount);
        labels.push_back(marks.threshold);
        for (const SpectrumLabel& label : labels) {
            int background = 0;
            int text = 0;
            for (int y = label.textBox.top; y < label.textBox.bottom; ++y) {
                for (int x = label.textBox.left; x < label.textBox.right; ++x)
                    ++(shown.at(x, y) == Shade::Background ? background : text);
            }
            EXPECT_GT(text, 0) << label.text << " drew nothing";
            EXPECT_GT(background, text) << label.text << " is not on the background";
            if (label.tickY >= 0) {
                EXPECT_EQ(shown.at(0, label.tickY), Shade::Ink) << label.text << "'s tick";
            }
        }
        dialog->post(FinishMessage, IDOK, 0);
    });
    SetRunning(context, 0);
    SetDetectionLevel(context, 0);
    context.analyser.peak = 0;
    context.analyser.lock.destroy();
    context.ContextLock.destroy();
}

// A text lies in its box against the edge it is aligned to, cut at the box: every pixel outside
// the boxes keeps the fill, whatever the font.
TYPED_TEST_P(WindowConformance, TextsAreDrawnInTheirBoxesAgainstTheirEdge)
{
    auto& d = this->backend;
    this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        const Size size = dialog->itemSize(resources::SpectrumFrame);
        ASSERT_GT(size.width, 150);
        const Rect left{10, 20, 120, 40};
        const Rect right{20, 60, 150, 80};
        const Rect cut{30, 100, 50, 104}; // narrower and lower than the text
        DeviceContext* context = dialog->getItemDC(resources::SpectrumFrame);
        ASSERT_NE(context, nullptr);
        context->fillRect({0, 0, size.width, size.height}, SystemColour::WindowBackground);
        context->drawText(left,
                          "697\x96"
                          "941",
                          TextAlign::Left);
        context->drawText(right,
                          "1209\x96"
                          "1633 Hz",
                          TextAlign::Right);
        context->drawText(cut, "8888888888", TextAlign::Left);
        dialog->releaseItemDC(resources::SpectrumFrame, context);
        const DrawnImage shown = d.drawnImage(dialog, resources::SpectrumFrame);
        ASSERT_EQ(shown.size, size);
        const auto inside = [](const Rect& box, int x, int y) {
            return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        };
        struct Drawn {
            int firstColumn = INT_MAX;
            int lastColumn = -1;
        };
        Drawn drawn[3];
        const Rect boxes[3] = {left, right, cut};
        int strayPixels = 0;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                if (shown.at(x, y) == Shade::Background)
                    continue;
                bool inABox = false;
                for (int i = 0; i < 3; ++i) {
                    if (inside(boxes[i], x, y)) {
                        inABox = true;
                        drawn[i].firstColumn = std::min(drawn[i].firstColumn, x);
                        drawn[i].lastColumn = std::max(drawn[i].lastColumn, x);
                    }
                }
                if (!inABox && ++strayPixels <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " lies outside every text's box";
            }
        }
        EXPECT_EQ(strayPixels, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_GE(drawn[i].lastColumn, 0) << "text " << i << " drew nothing";
        EXPECT_LE(drawn[0].firstColumn, left.left + 3);
        EXPECT_LT(drawn[0].lastColumn, left.right - 20); // shorter than its box: it keeps to the left
        EXPECT_GE(drawn[1].lastColumn, right.right - 4);
        EXPECT_GT(drawn[1].firstColumn, right.left + 10); // and this one to the right
        dialog->post(FinishMessage, IDOK, 0);
    });
}

// The spectrum view's axes lie in the strip just below the frame and as wide: a tick at the top
// of the strip in each DTMF tone's bin, and the labels drawn beside them.
TYPED_TEST_P(WindowConformance, TheSpectrumViewDrawsItsAxesInTheStripBelowTheFrame)
{
    auto& d = this->backend;
    DecoderContext& context = TheDecoderContext();
    context.ContextLock.create();
    context.analyser.lock.create();
    SetDetectionLevel(context, 9000);
    SetRunning(context, 1);
    context.analyser.peak = 43000;
    std::vector<std::int32_t> magnitudes(analysis::BinCount, 1);
    StoreSpectrumSnapshot(context, magnitudes.data());
    this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        const std::vector<ShownControl> controls = d.controls(dialog);
        const auto rectOf = [&controls](int id) {
            const auto found = std::find_if(controls.begin(), controls.end(),
                                            [id](const ShownControl& control) { return control.id == id; });
            return found == controls.end() ? Rect{} : found->rect;
        };
        const Rect frame = rectOf(resources::SpectrumFrame);
        const Rect strip = rectOf(resources::SpectrumAxis);
        EXPECT_EQ(strip.top, frame.bottom);
        EXPECT_EQ(strip.left, frame.left);
        EXPECT_EQ(strip.right, frame.right);
        EXPECT_LE(strip.bottom, rectOf(resources::StatusText).top);

        DrawSpectrum(TheDecoderContext(), dialog);
        const Size size = dialog->itemSize(resources::SpectrumAxis);
        SpectrumAxes axes;
        ComputeSpectrumAxes(9000, 43000, size, axes);
        const DrawnImage shown = d.drawnImage(dialog, resources::SpectrumAxis);
        ASSERT_EQ(shown.size, size);
        for (const std::int32_t x : axes.toneTickX) {
            for (int y = 0; y < SpectrumAxisTickLength; ++y)
                EXPECT_EQ(shown.at(x, y), Shade::Ink) << x << ", " << y;
        }
        for (const Rect& box : {axes.rowGroupBox, axes.columnGroupBox, axes.levelBox}) {
            bool drawn = false;
            for (int y = SpectrumAxisTickLength; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x)
                    drawn = drawn || shown.at(x, y) != Shade::Background;
            EXPECT_TRUE(drawn) << "nothing drawn from x " << box.left << " to " << box.right;
        }
        dialog->post(FinishMessage, IDOK, 0);
    });
    SetRunning(context, 0);
    SetDetectionLevel(context, 0);
    context.analyser.peak = 0;
    context.analyser.lock.destroy();
    context.ContextLock.destroy();
}

TYPED_TEST_P(WindowConformance, KeysReachTheMainWindowWhileItsDialogsAreOpen)
{
    auto& d = this->backend;
    const std::pair<int, int> dialogs[] = {{resources::AboutCommand, resources::AboutDialog},
                                           {resources::ParametersCommand, resources::ParametersDialog},
                                           {resources::LimitsCommand, resources::LimitsDialog}};
    for (const auto& [command, dialogId] : dialogs) {
        SCOPED_TRACE(testing::Message() << "dialog " << dialogId);
        const ProgramServices services;
        WindowHandle mainWindow = nullptr;
        bool sawKeyWhileOpen = false;
        d.onShown = [&, command = command, dialogId = dialogId](WindowHandle dialog, int templateId) {
            if (templateId == resources::MainDialog) {
                mainWindow = dialog;
                dialog->post(WM_COMMAND, static_cast<WParam>(command), 0); // as the menu item does
                return;
            }
            ASSERT_EQ(templateId, dialogId);
            std::thread worker([&] { PostMessage(mainWindow, analysis::KeyMessage, '7', 1234); });
            worker.join();
            d.whenTrue(
                dialog, [&] { return d.shownText(mainWindow, resources::ActualEdit) == u"7"; },
                [&, dialog] {
                    sawKeyWhileOpen = d.isOpen(dialog) && !d.takesInput(mainWindow);
                    d.pressKey(dialog, Key::Escape);
                    d.whenTrue(
                        mainWindow, [&] { return d.takesInput(mainWindow); },
                        [&] { d.pressKey(mainWindow, Key::Escape); });
                });
        };
        EXPECT_EQ(WinMain(&this->instance), IDOK);
        EXPECT_TRUE(sawKeyWhileOpen);
    }
}

TYPED_TEST_P(WindowConformance, TheMainWindowsArrowsStepTheThresholdFactor)
{
    auto& d = this->backend;
    const ProgramServices services;
    std::vector<std::u16string> shown;
    d.onShown = [&](WindowHandle dialog, int) {
        shown.push_back(d.shownText(dialog, resources::ThresholdEdit));
        d.clickScrollArrow(dialog, resources::ThresholdScroll, SB_LINEUP);
        d.whenTrue(
            dialog, [&, dialog] { return d.shownText(dialog, resources::ThresholdEdit) == u"9"; },
            [&, dialog] {
                shown.push_back(d.shownText(dialog, resources::ThresholdEdit));
                d.clickScrollArrow(dialog, resources::ThresholdScroll, SB_LINEDOWN);
                d.clickScrollArrow(dialog, resources::ThresholdScroll, SB_LINEDOWN);
                d.whenTrue(
                    dialog, [&, dialog] { return d.shownText(dialog, resources::ThresholdEdit) == u"7"; },
                    [&, dialog] {
                        shown.push_back(d.shownText(dialog, resources::ThresholdEdit));
                        d.pressKey(dialog, Key::Escape);
                    });
            });
    };
    EXPECT_EQ(WinMain(&this->instance), IDOK);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"8", u"9", u"7"}));
    EXPECT_EQ(TheDecoderContext().ThresholdFactor, 7); // its lock is gone with the window
}

TYPED_TEST_P(WindowConformance, StartWithoutADeviceSaysSoInAMessageBoxAndTheMainWindowStaysIdle)
{
    auto& d = this->backend;
    const bool modal = this->Can.modalMessageBoxes.shown;
    if (!modal)
        NotAsked(this->Can.modalMessageBoxes);
    const ProgramServices services;
    std::u16string text;
    d.onShown = [&](WindowHandle dialog, int) {
        EXPECT_TRUE(d.comboEntries(dialog, resources::DeviceList).empty());
        const auto whenIdle = [&, dialog] {
            d.whenTrue(
                dialog, [&, dialog] { return d.takesInput(dialog); },
                [&, dialog] {
                    EXPECT_EQ(d.shownText(dialog, resources::StartStopButton), u"&Start");
                    EXPECT_TRUE(d.isEnabled(dialog, resources::DeviceList));
                    d.pressKey(dialog, Key::Escape);
                });
        };
        if (modal) {
            d.whenMessageBoxShown(dialog, [&, dialog, whenIdle](const ShownMessageBox& box) {
                text = box.text;
                d.answerMessageBox(dialog);
                whenIdle();
            });
        } else {
            d.whenTrue(
                dialog, [&, dialog] { return !d.lastMessageBox(dialog).text.empty(); },
                [&, dialog, whenIdle] {
                    text = d.lastMessageBox(dialog).text;
                    whenIdle();
                });
        }
        // Last: where a click is handled at once, the box is up until it is answered.
        d.click(dialog, resources::StartStopButton);
    };
    EXPECT_EQ(WinMain(&this->instance), IDOK);
    EXPECT_EQ(text, u"Could not open wave device");
}

// The main window's first name label, and its value edit (disabled, as every value edit).
TYPED_TEST_P(WindowConformance, AControlDrawsItsTextInTheAlarmColourUntilItIsTakenBack)
{
    auto& d = this->backend;
    const bool edits = this->Can.alarmColourInDisabledEdits.shown;
    if (!edits)
        NotAsked(this->Can.alarmColourInDisabledEdits);
    const int name = resources::MainWindowParameterRows[0].nameLabelId;
    const int value = resources::MainWindowParameterRows[0].valueEditId;
    std::vector<int> coloured = {name};
    if (edits)
        coloured.push_back(value);
    const auto allRed = [&](WindowHandle dialog, bool red) {
        return std::all_of(coloured.begin(), coloured.end(),
                           [&](int id) { return d.drawsInAlarmColour(dialog, id) == red; });
    };
    const std::intptr_t result = this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        dialog->setItemText(name, "PA Temp");
        dialog->setItemText(value, "72.73 !");
        EXPECT_TRUE(allRed(dialog, false));
        for (const int id : coloured)
            dialog->setItemTextColour(id, TextColour::Alarm);
        d.whenTrue(
            dialog, [&, dialog] { return allRed(dialog, true); },
            [&, dialog] {
                for (const int id : coloured)
                    dialog->setItemTextColour(id, TextColour::Standard);
                this->FinishWhen(dialog, [&, dialog] { return allRed(dialog, false); });
            });
    });
    EXPECT_EQ(result, IDOK);
}

// A frame whose PA Temp (72.73 for the byte 0) is over the stored limit shows the value with the
// mark, the name (and the value, where a disabled edit takes it) in the alarm colour and the
// alarm on the status line; the next frame, back inside (23.04), shows them as before.
TYPED_TEST_P(WindowConformance, AFrameOverALimitShowsItsValueInAlarmAndAFrameBackInsideClearsIt)
{
    auto& d = this->backend;
    const bool colour = this->Can.alarmColourInDisabledEdits.shown;
    if (!colour)
        NotAsked(this->Can.alarmColourInDisabledEdits);
    ProgramServices services;
    services.registry.storeValue(settings::SettingsKey, "ParameterLimit1", "<60");
    const int value = resources::MainWindowParameterRows[0].valueEditId;
    const int name = resources::MainWindowParameterRows[0].nameLabelId;
    const int power = resources::MainWindowParameterRows[1].valueEditId;
    std::vector<std::u16string> shown; // the value, then the status line
    std::vector<bool> red;
    d.onShown = [&](WindowHandle dialog, int) {
        const auto sendFrame = [dialog](std::string_view keys, std::uint32_t tick) {
            for (const char key : keys) {
                PostMessage(dialog, analysis::KeyMessage, static_cast<unsigned char>(key), tick);
                tick += 100;
            }
        };
        const auto look = [&, dialog] {
            shown.push_back(d.shownText(dialog, value));
            shown.push_back(d.shownText(dialog, resources::StatusText));
            red.push_back(d.drawsInAlarmColour(dialog, name));
            red.push_back(colour && d.drawsInAlarmColour(dialog, value));
            red.push_back(colour && d.drawsInAlarmColour(dialog, power));
        };
        sendFrame("002D96", 1'000'000);
        d.whenTrue(
            dialog, [&, dialog] { return d.shownText(dialog, value) == u"72.73 !"; },
            [&, dialog, sendFrame, look] {
                look();
                sendFrame("0A2D96", 1'020'000);
                d.whenTrue(
                    dialog, [&, dialog] { return d.shownText(dialog, value) == u"23.04"; },
                    [&, dialog, look] {
                        look();
                        d.pressKey(dialog, Key::Escape);
                    });
            });
    };
    EXPECT_EQ(WinMain(&this->instance), IDOK);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"72.73 !", u"ALARM PA Temp=72.73 °C (healthy <60)", u"23.04", u""}));
    EXPECT_EQ(red, (std::vector<bool>{true, colour, false, false, false, false}));
}

// Every text of the main window reads at least 4.5:1 on its background, in the colours the
// backend draws it in: the labels (the parameter rows' and the status line's stand for the
// labels without an ID of their own), the edits that display, the history, the button and the
// device list; as the window opens, with a parameter in alarm, and once the alarm is taken back.
TYPED_TEST_P(WindowConformance, EveryTextOfTheMainWindowReadsWellOnItsBackground)
{
    auto& d = this->backend;
    if (!this->Can.textColours.shown) {
        NotAsked(this->Can.textColours);
        return;
    }
    const auto& row = resources::MainWindowParameterRows[0];
    const int texts[] = {
        row.nameLabelId,        row.unitsLabelId,           row.valueEditId,          resources::StatusText,
        resources::ActualEdit,  resources::DecodedEdit,     resources::ThresholdEdit, resources::DecoderWindowEdit,
        resources::HistoryList, resources::StartStopButton, resources::DeviceList};
    const auto expectLegible = [&](WindowHandle dialog, const char* state) {
        for (const int id : texts) {
            const TextColours shown = d.textColours(dialog, id);
            EXPECT_GE(ContrastRatio(shown.text, shown.background), MinimumTextContrast)
                << "control " << id << ' ' << state << ": text " << int{shown.text.red} << ',' << int{shown.text.green}
                << ',' << int{shown.text.blue} << " on " << int{shown.background.red} << ','
                << int{shown.background.green} << ',' << int{shown.background.blue};
        }
    };
    const std::intptr_t result = this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        for (const int id : texts)
            dialog->setItemText(id, "72.73 PA");
        dialog->appendEditText(resources::ActualEdit, "1234");
        dialog->appendEditText(resources::DecodedEdit, "ABCD");
        dialog->listAddString(resources::HistoryList, "002D96");
        dialog->comboAddString(resources::DeviceList, "default");
        dialog->comboSetSelection(resources::DeviceList, 0);
        expectLegible(dialog, "as the window opens");
        dialog->setItemTextColour(row.nameLabelId, TextColour::Alarm);
        dialog->setItemTextColour(row.valueEditId, TextColour::Alarm);
        expectLegible(dialog, "in alarm");
        dialog->setItemTextColour(row.nameLabelId, TextColour::Standard);
        dialog->setItemTextColour(row.valueEditId, TextColour::Standard);
        expectLegible(dialog, "with the alarm taken back");
        dialog->endDialog(IDOK);
    });
    EXPECT_EQ(result, IDOK);
}

// A control shows the tip the program gives it (Windows-1252 at the program's side) wherever the
// pointer rests on it, a label too; a new tip takes the old one's place, and an empty one shows none.
TYPED_TEST_P(WindowConformance, ControlsShowTheTipsTheProgramGivesThem)
{
    auto& d = this->backend;
    const int label = resources::LogSummaryText;
    std::vector<std::u16string> tips;
    const std::intptr_t result = this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        tips.push_back(d.itemTip(dialog, label));
        dialog->setItemTip(label, "/var/lib/korvale/\xB0/KORVALE20261222.log");
        tips.push_back(d.itemTip(dialog, label));
        tips.push_back(d.itemTip(dialog, resources::InputStateText)); // a label given none
        dialog->setItemTip(label, "C:\\logs\\KORVALE20261223.log");
        tips.push_back(d.itemTip(dialog, label));
        dialog->setItemTip(label, "");
        tips.push_back(d.itemTip(dialog, label));
        dialog->endDialog(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(tips,
              (std::vector<std::u16string>{u"", u"/var/lib/korvale/\u00B0/KORVALE20261222.log", u"",
                                           u"C:\\logs\\KORVALE20261223.log", u""}));
}

// Entries of a list show the tips the program gives them (Windows-1252 at the program's side)
// while the pointer rests on them; an entry given none shows none. The program reads back the
// entry selected, by itself or by the user.
TYPED_TEST_P(WindowConformance, ListEntriesShowTheirTipsAndTheProgramReadsTheSelection)
{
    auto& d = this->backend;
    const int list = resources::HistoryList;
    std::vector<std::u16string> tips;
    std::vector<int> selections;
    const std::intptr_t result = this->Run(resources::MainDialog, [&](WindowHandle dialog) {
        selections.push_back(dialog->listSelection(list));
        for (const char* entry : {"0A1D96", "D92D76", "B82DB5"})
            dialog->listAddString(list, entry);
        dialog->listSetItemTip(list, 0,
                               "2026-12-22T01:24:15.605Z 0A1D96 PA Temp=23.04 \xB0"
                               "C");
        dialog->listSetItemTip(list, 2, "2026-12-22T01:25:06.155Z B82DB5 RSSI=-108 dBm");
        dialog->listSetItemTip(list, 3, "no such entry");
        for (int i = 0; i < 3; ++i)
            tips.push_back(d.listEntryTip(dialog, list, i));
        dialog->listSetSelection(list, 1);
        selections.push_back(dialog->listSelection(list));
        d.chooseListEntry(dialog, list, 2);
        d.whenTrue(
            dialog, [&d, dialog, list] { return d.listSelection(dialog, list) == 2; },
            [&selections, dialog, list] {
                selections.push_back(dialog->listSelection(list));
                dialog->endDialog(IDOK);
            });
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(tips,
              (std::vector<std::u16string>{u"2026-12-22T01:24:15.605Z 0A1D96 PA Temp=23.04 °C", u"",
                                           u"2026-12-22T01:25:06.155Z B82DB5 RSSI=-108 dBm"}));
    EXPECT_EQ(selections, (std::vector<int>{CB_ERR, 1, 2}));
}

// The status strip's fields are drawn by the backend as the window fills them: the input's
// state from the start, the last frame and the frames logged once a frame has come.
TYPED_TEST_P(WindowConformance, TheStatusStripShowsTheInputTheLastFrameAndTheFramesLogged)
{
    auto& d = this->backend;
    ProgramServices services;
    std::vector<std::u16string> shown; // the input, the last frame, the frames logged; before and after
    d.onShown = [&](WindowHandle dialog, int) {
        const auto look = [&, dialog] {
            shown.push_back(d.shownText(dialog, resources::InputStateText));
            shown.push_back(d.shownText(dialog, resources::LastFrameText).substr(0, 11));
            shown.push_back(d.shownText(dialog, resources::LogSummaryText).substr(0, 24));
        };
        look();
        std::uint32_t tick = 1'000'000;
        for (const char key : std::string_view("0A2D96")) {
            PostMessage(dialog, analysis::KeyMessage, static_cast<unsigned char>(key), tick);
            tick += 100;
        }
        d.whenTrue(
            dialog, [&, dialog] { return d.shownText(dialog, resources::LastFrameText) != u"No frame yet"; },
            [&, dialog, look] {
                look();
                d.pressKey(dialog, Key::Escape);
            });
    };
    EXPECT_EQ(WinMain(&this->instance), IDOK);
    EXPECT_EQ(shown,
              (std::vector<std::u16string>{u"Input stopped", u"No frame ye", u"0 frames logged today in",
                                           u"Input stopped", u"Last frame ", u"1 frame logged today in "}));
}

REGISTER_TYPED_TEST_SUITE_P(
    WindowConformance, DialogsHoldTheirTemplatesControlsAtTheirDialogUnitPositions, IdsTheDialogLacksAreIgnored,
    TextsAreWindows1252AtTheProgramsSide, EditsListsAndControlsStatesKeepWhatTheProgramGives,
    CombosKeepTheirEntriesInTheProgramsOrderWithTheirData, TheFixedPitchFontOutlivesTheProgramsHandle,
    TheMenuIsTheTemplatesAndItsItemsSendTheirCommands, InputReachesTheProcedureInOrderBetweenInitDialogAndDestroy,
    EnterEscapeAndTheCloseBoxBecomeCommands, EveryWayOutOfTheAboutBoxIsItsDefaultButtonOrCancel,
    EnterInAFocusedEditIsTheDefaultButtonOfTheParametersDialog, TheProgramPutsTheFocusOnAnEditWithItsTextSelected,
    TheParametersDialogRefusesWhatIsNotANumber, UserChoicesInListsAndCombosNotify,
    PostsFromAnotherThreadReachTheOwnerWhileItsDialogIsOpen, EndingDuringInitDialogSkipsTheLoop,
    MissingTemplatesOrMenusGiveMinusOne, MessageBoxesAreOwnedAndModalAndKeepDispatching, TimersTickUntilTheyAreKilled,
    DrawingGoesIntoTheControlClippedToIt, TheSpectrumViewDrawsPixelForPixel,
    TheScaleAndTheThresholdLabelReadOnTheBackgroundNotOnTheBars, TextsAreDrawnInTheirBoxesAgainstTheirEdge,
    TheSpectrumViewDrawsItsAxesInTheStripBelowTheFrame, KeysReachTheMainWindowWhileItsDialogsAreOpen,
    TheMainWindowsArrowsStepTheThresholdFactor, StartWithoutADeviceSaysSoInAMessageBoxAndTheMainWindowStaysIdle,
    AControlDrawsItsTextInTheAlarmColourUntilItIsTakenBack,
    AFrameOverALimitShowsItsValueInAlarmAndAFrameBackInsideClearsIt, EveryTextOfTheMainWindowReadsWellOnItsBackground,
    ListEntriesShowTheirTipsAndTheProgramReadsTheSelection, ControlsShowTheTipsTheProgramGivesThem,
    TheStatusStripShowsTheInputTheLastFrameAndTheFramesLogged);

} // namespace windowconformance
