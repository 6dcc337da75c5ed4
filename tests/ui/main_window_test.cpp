/*
 * Drives the main window through scripted sessions on fake sound devices, registry, clock and
 * dialog system, then checks its controls, the decoder context and the event log. A test sets up
 * the fakes first, since the window reads its settings and device list while it is being created,
 * and then hands Run a list of steps. What one step clicks or posts is checked from a later one,
 * and WaitUntil holds the script back until the capture worker's thread has caught up. Successive
 * windows share the context that TheDecoderContext returns, so a test that hangs a local observer
 * on it takes it off again.
 */
#include "main_window_harness.h"

#include "capture/capture_control.h"
#include "capture/input_end_relay.h"
#include "platform/core/crt.h"
#include "support/dtmf_block.h"
#include "support/refused_threads.h"
#include "ui/status_strip.h"
#include "ui/win_main.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <span>

namespace {

using namespace platform;
using resources::DeviceList;
using resources::StartStopButton;
using resources::ThresholdEdit;
using resources::ThresholdScroll;

// Pairs each entry's text with the number kept beside it, in the order shown. The tests expect
// that number to be the id of the wave device, which need not match the entry's position.
std::vector<std::pair<std::string, std::intptr_t>> ComboItems(HeadlessDialog& window)
{
    return window.control(DeviceList).comboItems;
}

// Both callbacks fire while the window is still being created, so each sees how far creation has
// come. At the first use of the registry the log is open and nothing else is set up; when the
// devices are counted, the parameters, font, threshold, lock and wake event are all in place.
TEST_F(MainWindowTest, CreationOpensTheLogBeforeTheParametersAndTheCaptureContextBeforeTheDeviceList)
{
    waveIn.fake.addDevice("Zeta line in", true);
    // A device added with false is left out of the list but still takes up an id. The four have
    // ids 0 to 3 in the order added, so the sorted list holds Alpha mic with 2, Beta USB with 3
    // and Zeta line in with 0.
    waveIn.fake.addDevice("Mono only at 8 kHz", false);
    waveIn.fake.addDevice("Alpha mic", true);
    waveIn.fake.addDevice("Beta USB", true);
    DecoderContext& context = TheDecoderContext();
    // Proves that the callback ran at all; a hook that was never called would otherwise let its
    // expectations pass unseen. The flag for the device count does the same.
    bool registryChecked = false;
    registry.onFirstUse = [&] {
        registryChecked = true;
        EXPECT_NE(context.MainWindowHandle, nullptr);
        EXPECT_EQ(LogKinds(), std::vector<std::string>{"Open"});
        // A null font and a factor of 0 show that neither has been set up when the first setting
        // is read. The factor is 8 by the time the devices are counted.
        EXPECT_EQ(context.FixedPitchFont, nullptr);
        EXPECT_EQ(context.ThresholdFactor, 0);
    };
    bool devicesChecked = false;
    waveIn.onDeviceCount = [&] {
        devicesChecked = true;
        EXPECT_EQ(main->itemText(resources::MainWindowParameterRows[0].nameLabelId, 30), "PA Temp");
        EXPECT_NE(context.FixedPitchFont, nullptr);
        EXPECT_TRUE(main->control(resources::DecoderWindowEdit).fixedPitchFont);
        EXPECT_EQ(main->itemText(ThresholdEdit, 30), "8");
        EXPECT_TRUE(context.ContextLock.exists());
        EXPECT_TRUE(context.WakeEvent.exists());
        EXPECT_EQ(GetThresholdFactor(context), 8);
        EXPECT_EQ(IsStopped(context), 1);
    };
    EXPECT_EQ(Run({[&](HeadlessDialog& window) {
                  EXPECT_EQ(ComboItems(window),
                            (std::vector<std::pair<std::string, std::intptr_t>>{
                                {"Alpha mic", 2}, {"Beta USB", 3}, {"Zeta line in", 0}}));
                  EXPECT_EQ(window.comboSelection(DeviceList), 0);
                  EXPECT_EQ(window.itemText(StartStopButton, 10), "&Start");
                  EXPECT_EQ(context.NumParameters, 3);
                  // Rows count from 0: with three parameters, rows 0 to 2 are in use and row 3 has
                  // to be hidden.
                  EXPECT_FALSE(window.control(resources::MainWindowParameterRows[3].valueEditId).visible);
                  window.pressEscape();
              }}),
              IDOK);
    EXPECT_TRUE(registryChecked);
    EXPECT_TRUE(devicesChecked);
    // What creation put into the context has to be gone once Run has returned. The context
    // outlives the window, and a font, lock or log file left in it would reach the next one.
    EXPECT_EQ(context.FixedPitchFont, nullptr);
    EXPECT_FALSE(context.ContextLock.exists());
    EXPECT_EQ(context.logFile, nullptr);
    EXPECT_EQ(LogKinds(), (std::vector<std::string>{"Open", "Close"}));
}

TEST_F(MainWindowTest, EachListEntryStartsTheDeviceWhoseNameItShows)
{
    // Names come out of the system in reverse alphabetical order.
    waveIn.fake.addDevice("Second", true);
    // Added second, this device has id 1 but sorts to entry 0. The first start uses entry 0, which
    // is selected from the beginning, and has to open id 1; entry 1 then has to open id 0. Taking
    // the position for the id would give 0 and 1 instead.
    waveIn.fake.addDevice("First", true);
    Run({[](HeadlessDialog& window) { window.clickButton(StartStopButton); },
         [](HeadlessDialog& window) { window.clickButton(StartStopButton); },
         [](HeadlessDialog& window) { window.chooseComboItem(DeviceList, 1); },
         [](HeadlessDialog& window) { window.clickButton(StartStopButton); },
         [](HeadlessDialog& window) { window.clickButton(StartStopButton); },
         [](HeadlessDialog& window) { window.pressEscape(); }});
    EXPECT_EQ(waveIn.openedIds, (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(LogKinds(), (std::vector<std::string>{"Open", "Start", "Stop", "Start", "Stop", "Close"}));
}

// One button both starts and stops, so each step looks at the outcome of the press before it and
// then makes the next. Caption, device list and wave handle have to change together.
TEST_F(MainWindowTest, StartAndStopFollowTheCaptionAndLockTheDeviceListWhileCapturing)
{
    waveIn.fake.addDevice("Line in", true);
    DecoderContext& context = TheDecoderContext();
    Run({[](HeadlessDialog& window) { window.clickButton(StartStopButton); },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(StartStopButton, 10), "&Stop");
             EXPECT_FALSE(window.control(DeviceList).enabled);
             EXPECT_NE(context.WaveInHandle, nullptr);
             EXPECT_TRUE(waveIn.fake.lastDevice()->recording());
             window.clickButton(StartStopButton);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(StartStopButton, 10), "&Start");
             EXPECT_TRUE(window.control(DeviceList).enabled);
             EXPECT_EQ(context.WaveInHandle, nullptr);
             EXPECT_TRUE(waveIn.fake.lastDevice()->closed());
             EXPECT_EQ(IsRunning(context), 0);
             EXPECT_FALSE(context.WakeEvent.wait(std::chrono::milliseconds(0))); // reset after the stop
             window.pressEscape();
         }});
    EXPECT_EQ(waveIn.fake.lastDevice()->misuses(), 0);
    EXPECT_EQ(LogKinds(), (std::vector<std::string>{"Open", "Start", "Stop", "Close"}));
}

TEST_F(MainWindowTest, AFailedStartKeepsStartWritesNoRecordAndALaterPressTriesAgain)
{
    waveIn.fake.addDevice("Busy", true);
    // The first press ends in a message box, with caption and list as they were. The failure is
    // lifted inside the second step, just before the second press, so the same window has to
    // recover without being opened anew.
    waveIn.fake.failOpens(true);
    Run({[](HeadlessDialog& window) { window.clickButton(StartStopButton); },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(StartStopButton, 10), "&Start");
             EXPECT_TRUE(window.control(DeviceList).enabled);
             // A failed ASSERT leaves just this lambda, not the whole test, which is enough to
             // keep the index below from reaching into an empty vector.
             ASSERT_EQ(window.messageBoxes().size(), 1u);
             EXPECT_EQ(window.messageBoxes()[0].text, "Could not open wave device");
             waveIn.fake.failOpens(false);
             window.clickButton(StartStopButton);
         },
         [](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(StartStopButton, 10), "&Stop");
             window.clickButton(StartStopButton);
         },
         [](HeadlessDialog& window) { window.pressEscape(); }});
    // The refused open is recorded as well, hence device 0 twice, while the log holds a single
    // Start: the failed press left no record.
    EXPECT_EQ(waveIn.openedIds, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(LogKinds(), (std::vector<std::string>{"Open", "Start", "Stop", "Close"}));
}

TEST_F(MainWindowTest, AWorkerThatCannotStartLeavesTheWindowIdle)
{
    waveIn.fake.addDevice("Line in", true);
    Run({[](HeadlessDialog& window) {
             // Thread starts fail for the time of this one press; the next step lifts the failure
             // again before it looks at the window.
             FailThreadStarts(true);
             window.clickButton(StartStopButton);
         },
         [](HeadlessDialog& window) {
             FailThreadStarts(false);
             EXPECT_EQ(window.itemText(StartStopButton, 10), "&Start");
             ASSERT_EQ(window.messageBoxes().size(), 1u);
             EXPECT_EQ(window.messageBoxes()[0].text, "Could not start thread");
             window.pressEscape();
         }});
    // The device had been opened before the thread failed to start, so it has to be closed again.
    // As no capture began, the log gets neither Start nor Stop.
    EXPECT_TRUE(waveIn.fake.lastDevice()->closed());
    EXPECT_EQ(LogKinds(), (std::vector<std::string>{"Open", "Close"}));
}

TEST_F(MainWindowTest, WithNoSuitableDeviceStartAsksForTheDefaultInput)
{
    waveIn.fake.addDevice("Eight kHz only", false);
    Run({[](HeadlessDialog& window) {
             EXPECT_TRUE(ComboItems(window).empty());
             // CB_ERR is a combo box's answer when nothing is selected. Start then has no id to
             // take from the list and passes WAVE_MAPPER, which leaves the choice of input to
             // Windows.
             EXPECT_EQ(window.comboSelection(DeviceList), CB_ERR);
             window.clickButton(StartStopButton);
         },
         [](HeadlessDialog& window) { window.pressEscape(); }});
    EXPECT_EQ(waveIn.openedIds, std::vector<std::uint32_t>{WAVE_MAPPER});
}

TEST_F(MainWindowTest, ThresholdArrowsStepBetweenOneAndTwenty)
{
    DecoderContext& context = TheDecoderContext();
    std::vector<Step> script;
    // Checks the number in the context and the text on show together. The returned step runs long
    // after this helper has returned, so it holds its own copy of factor.
    const auto expectFactor = [&](std::int32_t factor) {
        return [&context, factor](HeadlessDialog& window) {
            EXPECT_EQ(GetThresholdFactor(context), factor);
            EXPECT_EQ(window.itemText(ThresholdEdit, 30), FormatInt(factor));
        };
    };
    const auto click = [](WParam request, int times) {
        return [request, times](HeadlessDialog& window) {
            for (int i = 0; i < times; ++i)
                window.clickScrollArrow(ThresholdScroll, request);
        };
    };
    script.push_back(click(SB_LINEUP, 1));
    script.push_back(expectFactor(9));
    script.push_back(click(SB_LINEUP, 15)); // 24 asked for
    script.push_back(expectFactor(20));
    script.push_back(click(SB_LINEDOWN, 25)); // -5 asked for
    script.push_back(expectFactor(1));
    script.push_back([](HeadlessDialog& window) {
        // With this text in the edit, the next check can pass only if one of the requests below
        // wrote the field again. The factor is therefore shown anew even when it has not moved.
        window.setItemText(ThresholdEdit, "stale");
        // The last request has SB_LINEUP in its low word and 1 in its high word. From a factor of
        // 1 a step up would show as 2, so the check that follows holds the window to comparing the
        // whole value and not just the low word.
        for (const WParam request : {SB_ENDSCROLL, SB_PAGEUP, SB_PAGEDOWN, MakeWParam(5, 3), MakeWParam(SB_LINEUP, 1)})
            window.post(WM_VSCROLL, request, 0);
    });
    script.push_back(expectFactor(1)); // nothing but the two line requests moves the factor
    script.push_back([](HeadlessDialog& window) { window.pressEscape(); });
    Run(script);
}

TEST_F(MainWindowTest, EscapeTheCloseBoxExitAndEnterAllEndWithOk)
{
    const std::function<void(HeadlessDialog&)> endings[] = {
        [](HeadlessDialog& window) { window.pressEscape(); },
        [](HeadlessDialog& window) { window.clickCloseBox(); },
        [](HeadlessDialog& window) { window.chooseMenuItem(resources::ExitCommand); },
        [](HeadlessDialog& window) { window.post(WM_COMMAND, IDOK, 0); },
    };
    // Four windows one after the other write to the same log, each adding its own Open and Close,
    // which gives four pairs. The result is IDOK even for Escape and the close box, so a caller
    // cannot tell the endings apart by it.
    for (const auto& ending : endings) {
        EXPECT_EQ(Run({ending}), IDOK);
        EXPECT_EQ(TheDecoderContext().logFile, nullptr);
    }
    EXPECT_EQ(LogKinds(),
              (std::vector<std::string>{"Open", "Close", "Open", "Close", "Open", "Close", "Open", "Close"}));
}

TEST_F(MainWindowTest, EndingWhileCapturingStopsCaptureAndLogsCloseWithoutStop)
{
    waveIn.fake.addDevice("Line in", true);
    const std::function<void(HeadlessDialog&)> endings[] = {
        [](HeadlessDialog& window) { window.pressEscape(); },
        [](HeadlessDialog& window) { window.clickCloseBox(); },
        [](HeadlessDialog& window) { window.chooseMenuItem(resources::ExitCommand); },
    };
    for (const auto& ending : endings) {
        EXPECT_EQ(Run({[](HeadlessDialog& window) { window.clickButton(StartStopButton); }, ending}), IDOK);
        EXPECT_TRUE(waveIn.fake.lastDevice()->closed());
        EXPECT_EQ(waveIn.fake.lastDevice()->misuses(), 0);
        EXPECT_EQ(TheDecoderContext().RunningFlag, 0); // the lock is gone with the window
    }
    // A Close with no Stop before it is how the log shows that a capture was still on when its
    // window ended.
    EXPECT_EQ(LogKinds(),
              (std::vector<std::string>{"Open", "Start", "Close", "Open", "Start", "Close", "Open", "Start", "Close"}));
}

TEST_F(MainWindowTest, KeysAreShownAndAFrameReachesTheHistoryTheValuesAndTheLog)
{
    Run({[](HeadlessDialog& window) {
             std::uint32_t tick = 1'000'000;
             for (const char key : std::string("0A2D96")) {
                 // The high byte 0x41 is there to be ignored. The key has to be taken from the low
                 // byte alone, so that 0x4130 counts as the key 0.
                 window.post(analysis::KeyMessage, static_cast<WParam>(0x4100 | static_cast<unsigned char>(key)), tick);
                 tick += 200;
             }
         },
         [](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(resources::ActualEdit, 100), "0A2D96");
             EXPECT_EQ(window.itemText(resources::DecodedEdit, 100), "0A2D96");
             EXPECT_EQ(window.itemText(resources::DecoderWindowEdit, 100), "0A2D96");
             EXPECT_EQ(window.control(resources::HistoryList).listItems, std::vector<std::string>{"0A2D96"});
             EXPECT_EQ(window.control(resources::HistoryList).selection, 0);
             // Two keys make a byte, the first of them giving its low four bits: 0A is 0xA0 = 160,
             // 2D is 0xD2 = 210 and 96 is 0x69 = 105. The rows show these bytes scaled, so 160
             // appears as 23.04 in the first.
             EXPECT_EQ(window.itemText(resources::MainWindowParameterRows[0].valueEditId, 30), "23.04");
             EXPECT_EQ(window.itemText(resources::MainWindowParameterRows[1].valueEditId, 30), "5.091");
             EXPECT_EQ(window.itemText(resources::MainWindowParameterRows[2].valueEditId, 30), "-102.5");
             window.pressEscape();
         }});
    EXPECT_EQ(LogKinds(), (std::vector<std::string>{"Open", "Data", "Close"}));
    // The record has places for five parameters: five raw bytes padded to three characters, then
    // five values. With three in use, the last two of each group are 0.
    EXPECT_NE(LogText().find(",0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0\r\n"), std::string::npos);
}

// Tools > Limits: Cancel changes nothing; OK takes effect at once, for the next frame and for the
// mark a value already shows.
TEST_F(MainWindowTest, LimitsCancelChangesNothingAndOkTakesEffectAtOnce)
{
    // Each key's tick travels in its message, so the spacing of 100 between keys does not depend
    // on how fast the test runs. Keys and tick are copied into the step, which runs after this
    // helper has returned.
    const auto sendFrame = [](std::string keys, std::uint32_t tick) {
        return [keys, tick](HeadlessDialog& window) {
            std::uint32_t at = tick;
            for (const char key : keys) {
                window.post(analysis::KeyMessage, static_cast<unsigned char>(key), at);
                at += 100;
            }
        };
    };
    // Lays down what to do in the Limits dialog and is called before the menu item is chosen, so
    // that the answer is ready when the dialog opens. The step keeps high as a bare pointer, which
    // holds for the string literals passed here.
    const auto setHigh = [this](const char* high, int button) {
        ContinueAfterDialog([high, button](HeadlessDialog& dialog) {
            EXPECT_EQ(dialog.itemText(resources::FirstLimitControl, 30), "PA Temp");
            dialog.setItemText(resources::FirstLimitControl + 2, high);
            dialog.clickButton(button);
        });
    };
    const int value = resources::MainWindowParameterRows[0].valueEditId;
    const int name = resources::MainWindowParameterRows[0].nameLabelId;
    const auto expectValue = [value, name](const char* text, TextColour colour) {
        return [value, name, text, colour](HeadlessDialog& window) {
            EXPECT_EQ(window.itemText(value, 30), text);
            EXPECT_EQ(window.control(value).textColour, colour);
            EXPECT_EQ(window.control(name).textColour, colour);
        };
    };
    // The keys 00 give byte 0, which the first parameter shows as 72.73. That is above 60, but no
    // limit has been set yet, so the colour stays standard.
    Run({sendFrame("002D96", 1'000'000), expectValue("72.73", TextColour::Standard),
         [&](HeadlessDialog& window) {
             setHigh("60", IDOK);
             window.chooseMenuItem(resources::LimitsCommand);
         },
         [&](HeadlessDialog&) {
             EXPECT_EQ(system.runs().back().templateId, resources::LimitsDialog);
             EXPECT_EQ(system.runs().back().result, 1);
             // The high field's 60 is stored as <60, the form of a healthy range. The dialog's
             // result tells the two endings apart: 1 for OK, 0 for Cancel.
             EXPECT_EQ(Setting("ParameterLimit1"), "<60");
         },
         expectValue("72.73", TextColour::Standard), // no frame since
         sendFrame("002D96", 1'020'000), expectValue("72.73 !", TextColour::Alarm),
         [&](HeadlessDialog& window) {
             // An emptied field would remove the limit if Cancel stored it, so a setting that
             // still reads <60 shows that nothing was taken over.
             setHigh("", IDCANCEL);
             window.chooseMenuItem(resources::LimitsCommand);
         },
         [&](HeadlessDialog&) {
             EXPECT_EQ(system.runs().back().result, 0);
             EXPECT_EQ(Setting("ParameterLimit1"), "<60");
         },
         expectValue("72.73 !", TextColour::Alarm),
         [&](HeadlessDialog& window) {
             // The same edit with OK does remove the limit. The value on show loses its mark
             // without a new frame, whereas the new limit further up had to wait for one before it
             // marked anything.
             setHigh("", IDOK);
             window.chooseMenuItem(resources::LimitsCommand);
         },
         [&](HeadlessDialog&) { EXPECT_EQ(Setting("ParameterLimit1"), ""); },
         expectValue("72.73", TextColour::Standard), // the mark goes with the limit
         [](HeadlessDialog& window) { window.pressEscape(); }});
}

// The status line on the receive clock: the alarm in force, then the silence once no frame has
// come for the stored time (checked at the next redraw), both gone with the next frame inside.
TEST_F(MainWindowTest, TheStatusLineShowsTheSilenceAndTheAlarmsInForce)
{
    // Healthy is below 60, with a deadband of 2: once raised, the alarm lasts until the value is
    // clear of 60 by that much. The limit on the third parameter has no deadband and ends as soon
    // as the value is back inside.
    registry.memory.storeValue(SettingsKeyName, "ParameterLimit1", "<60~2");
    registry.memory.storeValue(SettingsKeyName, "ParameterLimit3", ">-110");
    registry.memory.storeValue(SettingsKeyName, "SilenceSeconds", "600");
    const auto sendFrame = [](std::string keys, std::uint32_t tick) {
        return [keys, tick](HeadlessDialog& window) {
            std::uint32_t at = tick;
            for (const char key : keys) {
                window.post(analysis::KeyMessage, static_cast<unsigned char>(key), at);
                at += 100;
            }
        };
    };
    const auto expectStatus = [](std::string text) {
        return [text](HeadlessDialog& window) { EXPECT_EQ(window.itemText(resources::StatusText, 200), text); };
    };
    // The redraw posted after the advance makes the window look at the clock again; moving the
    // clock alone would leave the old status on show.
    const auto passTime = [this](std::chrono::seconds time) {
        return [this, time](HeadlessDialog& window) {
            clock.advance(time);
            window.post(capture::RedrawMessage, 0, 0);
        };
    };
    // The literal is split because a hex escape takes in all the hex digits that follow it: in one
    // piece, the C after the degree sign would become part of the escape.
    const std::string paTemp = "ALARM PA Temp=72.73 \xB0"
                               "C (healthy <60)";
    const std::string both = paTemp + "; ALARM RSSI=-143.7 dBm (healthy >-110)";
    // At 599 s the status is unchanged; one second more reaches the 600 that count as silence. The
    // frame #22D96 then ends both the silence and the RSSI alarm but not that of PA Temp: # stands
    // for F, so the first byte is 0x2F = 47 and gives 58.14, under 60 by less than 2. The alarm's
    // text keeps 72.73 and does not follow the newer value.
    Run({expectStatus(""), sendFrame("0A2D96", 1'000'000), expectStatus(""), // 23.04 °C, -102.5 dBm
         sendFrame("002D96", 1'020'000), expectStatus(paTemp),               // 72.73 °C
         sendFrame("002D00", 1'040'000), expectStatus(both),                 // and -143.7 dBm
         passTime(std::chrono::seconds(599)), expectStatus(both), passTime(std::chrono::seconds(1)),
         expectStatus("No frame for 10 min; " + both),
         sendFrame("#22D96", 1'700'000), // 58.14 °C (F2): inside, not yet past the deadband; -102.5 dBm
         expectStatus(paTemp), sendFrame("0A2D96", 1'720'000), expectStatus(""),
         [](HeadlessDialog& window) { window.pressEscape(); }});
}

// Silence is the receiver's while it listens: the time before Start is not counted.
TEST_F(MainWindowTest, SilenceIsCountedFromStart)
{
    registry.memory.storeValue(SettingsKeyName, "SilenceSeconds", "600");
    waveIn.fake.addDevice("Line in", true);
    const auto redrawAfter = [this](std::chrono::seconds time) {
        return [this, time](HeadlessDialog& window) {
            clock.advance(time);
            window.post(capture::RedrawMessage, 0, 0);
        };
    };
    const auto expectStatus = [](std::string text) {
        return [text](HeadlessDialog& window) { EXPECT_EQ(window.itemText(resources::StatusText, 200), text); };
    };
    // The idle hour is six times the 600 s allowed and must not count. After Start the silence
    // shows at 600 s but not at 599, and a stop with a new start sets the count back, so that 599
    // s into the second capture the line is empty again.
    Run({[this](HeadlessDialog&) { clock.advance(std::chrono::seconds(3600)); }, // the window open, idle
         [](HeadlessDialog& window) { window.clickButton(StartStopButton); }, redrawAfter(std::chrono::seconds(599)),
         expectStatus(""), redrawAfter(std::chrono::seconds(1)), expectStatus("No frame for 10 min"),
         [](HeadlessDialog& window) { window.clickButton(StartStopButton); },
         [](HeadlessDialog& window) { window.clickButton(StartStopButton); }, // a new capture starts afresh
         expectStatus(""), redrawAfter(std::chrono::seconds(599)), expectStatus(""),
         [](HeadlessDialog& window) {
             window.clickButton(StartStopButton);
             window.pressEscape();
         }});
}

TEST_F(MainWindowTest, RedrawDrawsTheSpectrumOnlyWhileCapturing)
{
    waveIn.fake.addDevice("Line in", true);
    Run({[](HeadlessDialog& window) {
             // send delivers the message at once, so its effect can be checked in the same step.
             // Nothing has been drawn while idle, and the frame has no canvas yet.
             window.send(capture::RedrawMessage, 0, 0);
             EXPECT_EQ(window.canvas(resources::SpectrumFrame), nullptr);
             window.clickButton(StartStopButton);
         },
         WaitUntil([](HeadlessDialog&) { return IsRunning(TheDecoderContext()) == 1; }),
         [](HeadlessDialog& window) {
             // Sent after IsRunning has turned 1, because a redraw handled sooner could find the
             // capture not yet going and draw nothing.
             window.send(capture::RedrawMessage, 0, 0);
             ASSERT_NE(window.canvas(resources::SpectrumFrame), nullptr);
             EXPECT_FALSE(window.canvas(resources::SpectrumFrame)->commands().empty());
             window.pressEscape();
         }});
}

TEST_F(MainWindowTest, KeysDecodedFromCapturedSoundReachTheWindow)
{
    waveIn.fake.addDevice("Line in", true);
    // Two blocks of one DTMF key (row 697 Hz, column 1209 Hz: key 1), then silence.
    std::vector<std::int16_t> tone(512);
    // At 11025 Hz the 512 samples are two blocks of about 23 ms each. Two sines of amplitude 8000
    // add up to 16000 at most, so the cast to 16 bits cannot overflow.
    for (std::size_t i = 0; i < tone.size(); ++i) {
        const double t = static_cast<double>(i) / 11025.0;
        tone[i] = static_cast<std::int16_t>(
            8000.0 * (std::sin(2 * 3.14159265358979 * 697 * t) + std::sin(2 * 3.14159265358979 * 1209 * t)));
    }
    const std::vector<std::int16_t> silence(256, 0);
    Run({[](HeadlessDialog& window) { window.clickButton(StartStopButton); },
         [&](HeadlessDialog&) {
             FakeWaveInDevice* device = waveIn.fake.lastDevice();
             // record answers whether the device had a buffer for the block. A false here would
             // mean that the sound never got to the worker, and the wait below would be for
             // nothing.
             EXPECT_TRUE(device->record(std::span(tone).first(256)));
             EXPECT_TRUE(device->record(std::span(tone).subspan(256)));
             EXPECT_TRUE(device->record(silence));
         },
         WaitUntil([](HeadlessDialog& window) { return window.itemText(resources::ActualEdit, 100) == "1"; }),
         [](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(resources::DecodedEdit, 100), "1");
             window.clickButton(StartStopButton);
         },
         [](HeadlessDialog& window) { window.pressEscape(); }});
}

// Blocks of 256 samples of the sines summed, each at amplitude 6000.
std::vector<std::int16_t> Sines(const std::vector<double>& hertz, std::size_t blocks)
{
    std::vector<std::int16_t> samples(256 * blocks);
    // The index runs over the whole signal and not within a block, so the phase carries on across
    // block edges. Starting afresh in each block would put jumps into the sound and with them
    // frequencies nobody asked for.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double value = 0;
        for (const double hz : hertz)
            value += 6000.0 * std::sin(2 * 3.14159265358979 * hz * static_cast<double>(i) / 11025.0);
        // The sum has to fit 16 bits: three sines reach 18000 at most and five 30000, but six
        // could pass 32767.
        samples[i] = static_cast<std::int16_t>(std::lround(value));
    }
    return samples;
}

TEST_F(MainWindowTest, TheKeptTalkOffGuardReachesTheDetector)
{
    waveIn.fake.addDevice("Line in", true);
    // A chord of F5, F#6 and C4: key 3 to the plain detector. Then silence and a real key 1.
    const std::vector<std::int16_t> chord = Sines({698.46, 1479.98, 261.63}, 3), key = Sines({697, 1209}, 2);
    const std::vector<std::int16_t> silence(256, 0);
    for (const bool guard : {false, true}) {
        // Set before Run, so that this pass's window and capture begin with it. The second step
        // then finds it in the context as 0 or 1.
        KeepTalkOffGuard(guard);
        Run({[](HeadlessDialog& window) { window.clickButton(StartStopButton); },
             [&](HeadlessDialog&) {
                 EXPECT_EQ(TheDecoderContext().TalkOffGuard, guard ? 1 : 0);
                 FakeWaveInDevice* device = waveIn.fake.lastDevice();
                 // The length of each part is a multiple of 256, so a subspan of 256 samples stays
                 // inside it down to the last block. The silence after the chord keeps it apart
                 // from the real key.
                 for (const auto* part : {&chord, &silence, &key, &silence})
                     for (std::size_t at = 0; at < part->size(); at += 256)
                         EXPECT_TRUE(device->record(std::span(*part).subspan(at, 256)));
             },
             WaitUntil(
                 [](HeadlessDialog& window) { return window.itemText(resources::ActualEdit, 100).ends_with('1'); }),
             [guard](HeadlessDialog& window) {
                 // Two of the chord's notes lie within 3 Hz of the tones of key 3, 697 and 1477
                 // Hz. Without the guard 3 is decoded ahead of the real key, with it the chord
                 // gives nothing. The wait above looks at the last character alone, since the real
                 // key comes last in both passes.
                 EXPECT_EQ(window.itemText(resources::ActualEdit, 100), guard ? "1" : "31");
                 window.clickButton(StartStopButton);
             },
             [](HeadlessDialog& window) { window.pressEscape(); }});
    }
}

TEST_F(MainWindowTest, ParametersCancelChangesNothingAndOkTakesEffectAtOnce)
{
    DecoderContext& context = TheDecoderContext();
    const auto sendKeys = [](const std::string& keys, std::uint32_t tick) {
        return [keys, tick](HeadlessDialog& window) {
            std::uint32_t at = tick;
            for (const char key : keys) {
                window.post(analysis::KeyMessage, static_cast<unsigned char>(key), at);
                at += 100;
            }
        };
    };
    const int rowOneName = resources::MainWindowParameterRows[0].nameLabelId;
    const int rowOneUnits = resources::MainWindowParameterRows[0].unitsLabelId;
    const int rowFourValue = resources::MainWindowParameterRows[3].valueEditId;
    // These keys have to outlast both dialogs: the frame completed in the last steps begins with
    // the 2D sent here.
    Run({sendKeys("0A2D", 1'000'000), // two of the three bytes of a frame
         [&](HeadlessDialog& window) {
             ContinueAfterDialog([](HeadlessDialog& dialog) {
                 dialog.setItemText(resources::NumParametersEdit, "5");
                 dialog.setItemText(resources::FirstParameterEdit, "Changed");
                 dialog.clickButton(IDCANCEL);
             });
             window.chooseMenuItem(resources::ParametersCommand);
         },
         [&](HeadlessDialog& window) {
             // Cancel has to leave three places alone: the labels on show, the count in the
             // context and the stored setting.
             EXPECT_EQ(system.runs().back().result, 0);
             EXPECT_EQ(window.itemText(rowOneName, 30), "PA Temp");
             EXPECT_EQ(context.NumParameters, 3);
             EXPECT_EQ(Setting("NumParameters"), "3");
             ContinueAfterDialog([](HeadlessDialog& dialog) {
                 dialog.setItemText(resources::NumParametersEdit, "2");
                 dialog.setItemText(resources::FirstParameterEdit, "Heat");
                 // A parameter's edits follow one another by id, counted from its name: the units
                 // are at +3 here, and the offset is at +1 in the test further down.
                 dialog.setItemText(resources::FirstParameterEdit + 3, "K");
                 dialog.pressEnter();
             });
             window.chooseMenuItem(resources::ParametersCommand);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(system.runs().back().result, 1);
             EXPECT_EQ(window.itemText(rowOneName, 30), "Heat");
             EXPECT_EQ(window.itemText(rowOneUnits, 30), "K");
             EXPECT_EQ(context.NumParameters, 2);
             // Going from three parameters to two hides row 2 and leaves row 1 in sight. Row 3 was
             // hidden before and has to stay so.
             EXPECT_TRUE(window.control(resources::MainWindowParameterRows[1].valueEditId).visible);
             EXPECT_FALSE(window.control(resources::MainWindowParameterRows[2].valueEditId).visible);
             EXPECT_FALSE(window.control(rowFourValue).visible);
             EXPECT_EQ(Setting("ParameterName1"), "Heat");
         },
         // From the next key on the window holds four digits; the ticks kept under three
         // parameters give no frame yet, the key after completes one of two bytes.
         sendKeys("9", 1'000'400),
         [](HeadlessDialog& window) {
             // 0A2D and 9 are five digits; a window of four drops the oldest, the 0, and keeps
             // A2D9. The 6 that comes next pushes out the A and leaves 2D96.
             EXPECT_EQ(window.itemText(resources::DecoderWindowEdit, 30), "A2D9");
             EXPECT_TRUE(window.control(resources::HistoryList).listItems.empty());
         },
         sendKeys("6", 1'000'500),
         [](HeadlessDialog& window) {
             EXPECT_EQ(window.control(resources::HistoryList).listItems, std::vector<std::string>{"2D96"});
             // The shorter frame is divided afresh: 2D = 210 now belongs to the first parameter
             // and 96 = 105 to the second. Under the first one's scaling 210 shows as 7.515, while
             // as the second byte of 0A2D96 it shows as 5.091.
             EXPECT_EQ(window.itemText(resources::MainWindowParameterRows[0].valueEditId, 30), "7.515");
             EXPECT_EQ(window.itemText(resources::MainWindowParameterRows[1].valueEditId, 30), "2.201");
             EXPECT_EQ(window.itemText(resources::MainWindowParameterRows[2].valueEditId, 30), "");
             window.pressEscape();
         }});
}

// The window tells a stored offset that is no number once, at its start; the stored text stays
// until the Parameters dialog stores a number in its place.
TEST_F(MainWindowTest, AStoredOffsetThatIsNotANumberIsToldAtTheStartAndKeptUntilANumberIsSaved)
{
    registry.memory.storeValue(SettingsKeyName, "ParameterOffset1", "abc");
    const int offsetEdit = resources::FirstParameterEdit + 1;
    Run({[](HeadlessDialog& window) {
             // The message is there in the very first step, so it was raised while the window was
             // being created.
             ASSERT_EQ(window.messageBoxes().size(), 1u);
             EXPECT_EQ(window.messageBoxes()[0].text,
                       "Could not use the setting ParameterOffset1 (\"abc\" is not a number: 0 applies for this "
                       "run); the stored text is kept until a new value is saved");
             EXPECT_EQ(window.messageBoxes()[0].style, MB_OK | MB_ICONWARNING);
             std::uint32_t tick = 1'000'000;
             for (const char key : std::string("0A2D96")) {
                 window.post(analysis::KeyMessage, static_cast<unsigned char>(key), tick);
                 tick += 100;
             }
         },
         [&](HeadlessDialog& window) {
             // With its usual offset the first parameter shows byte 0 as 72.73 and byte 160 as
             // 23.04. With 0 in its place 160 comes out 72.73 lower, at -49.69.
             EXPECT_EQ(window.itemText(resources::MainWindowParameterRows[0].valueEditId, 30), "-49.69");
             EXPECT_EQ(Setting("ParameterOffset1"), "abc");
             ContinueAfterDialog([offsetEdit](HeadlessDialog& dialog) {
                 // The dialog offers the stored text and not the 0 that applies, so opening it
                 // does not quietly turn the setting into a number.
                 EXPECT_EQ(dialog.itemText(offsetEdit, 30), "abc");
                 // OK is sent and not posted, so that its outcome can be checked on the lines
                 // below: one message box and no dialog result. The same dialog then takes the
                 // corrected number.
                 dialog.send(WM_COMMAND, IDOK, 0); // refused: the dialog stays open
                 EXPECT_EQ(dialog.messageBoxes().size(), 1u);
                 EXPECT_FALSE(dialog.dialogResult().has_value());
                 dialog.setItemText(offsetEdit, "70.125");
                 dialog.pressEnter();
             });
             window.chooseMenuItem(resources::ParametersCommand);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(system.runs().back().result, 1);
             EXPECT_EQ(Setting("ParameterOffset1"), "70.125");
             // 70.125 is 70 + 1/8, which a double holds exactly, so the comparison cannot fail
             // through rounding.
             EXPECT_EQ(TheDecoderContext().parameters[0].offset, 70.125);
             EXPECT_EQ(window.messageBoxes().size(), 1u) << "nothing more to tell after the reload";
             window.pressEscape();
         }});
}

TEST_F(MainWindowTest, TheAboutBoxOpensOverTheWindowAndDecodingGoesOn)
{
    Run({[&](HeadlessDialog& window) {
             ContinueAfterDialog([&](HeadlessDialog& box) {
                 // The open box keeps input away from the main window, but not posted messages.
                 // The key 7 arrives while the box is up and has to be in the edit once it has
                 // gone.
                 EXPECT_FALSE(main->takesInput());
                 main->post(analysis::KeyMessage, '7', 10);
                 box.pressEnter();
             });
             window.chooseMenuItem(resources::AboutCommand);
         },
         [&](HeadlessDialog& window) {
             // One run is listed although two dialogs are involved: the main window is still open
             // and not among them.
             ASSERT_EQ(system.runs().size(), 1u);
             EXPECT_EQ(system.runs()[0].templateId, resources::AboutDialog);
             EXPECT_EQ(window.itemText(resources::ActualEdit, 30), "7");
             window.pressEscape();
         }});
}

TEST_F(MainWindowTest, WithAnUnwritableLogDirectoryTheWindowSaysSoOnceAndWorks)
{
    // The log cannot be opened under this path, and the message has to name the full path that was
    // tried. The text is compared up to the fixed start of the file name, as the rest of the name
    // depends on the date.
    KeepLogDirectory(logDirectory.file("missing/deeper"));
    waveIn.fake.addDevice("Line in", true);
    Run({[&](HeadlessDialog& window) {
             ASSERT_EQ(window.messageBoxes().size(), 1u);
             EXPECT_THAT(
                 window.messageBoxes()[0].text,
                 testing::StartsWith("Could not open log file\n" + logDirectory.file("missing/deeper/KORVALE")));
             window.clickButton(StartStopButton);
         },
         [](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(StartStopButton, 10), "&Stop");
             window.pressEscape();
         }});
    EXPECT_EQ(TheDecoderContext().logFile, nullptr);
}

TEST_F(MainWindowTest, WinMainReturnsOkAfterANormalEndAndMinusOneWithoutTheDialog)
{
    // WinMain is called directly here and not through Run with its steps, so this hook is what
    // ends the dialog once it is ready.
    system.onDialogReady = [](HeadlessDialog& window) {
        EXPECT_EQ(window.dialogTemplate()->id, resources::MainDialog);
        window.pressEscape();
    };
    EXPECT_EQ(WinMain(&instance), 1);
    EXPECT_EQ(AppInstance(), &instance);
    // An empty resource table has no main dialog to show. The result is then -1, the value
    // Windows' own dialog functions give for a dialog they could not create.
    const Instance empty{ResourceTable{}, &system};
    EXPECT_EQ(WinMain(&empty), -1);
    EXPECT_EQ(WinMain(nullptr), -1);
    // Still one run after three calls: the two that failed did not get as far as a dialog.
    EXPECT_EQ(system.runs().size(), 1u);
}

// One way for an input to end: failed goes into the notice the fake device gives, and inputState
// is the text the status strip has to show for it afterwards.
struct InputEndCase {
    bool failed;
    const char* inputState;
};

class MainWindowInputEndTest : public MainWindowTest, public ::testing::WithParamInterface<InputEndCase> {};

// A recording that ends, and a device that goes away, stop the run as Stop does, once the frame
// decoded from the input's last blocks is in.
TEST_P(MainWindowInputEndTest, TheRunStopsAsStopDoesAfterTheLastFrame)
{
    waveIn.fake.addDevice("rec.wav", true);
    // Passes the device's notice of its end on to the context. It is declared outside the script,
    // so that it is still there whenever the device calls it during Run.
    capture::InputEndRelay relay(TheDecoderContext());
    waveIn.fake.setEndListener(&relay);
    Run({[](HeadlessDialog& window) { window.clickButton(StartStopButton); },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(resources::InputStateText, 100), "rec.wav: listening");
             FakeWaveInDevice* device = waveIn.fake.lastDevice();
             // A key is two blocks of tone and one without, so the six keys make 18 blocks, all
             // recorded in one step. That is well under the 42 the ring is shown to take below
             // while the worker is held, so no block is lost.
             for (const char key : std::string("0A2D96")) {
                 EXPECT_TRUE(device->record(DtmfBlock(key), CallbackThread::own));
                 EXPECT_TRUE(device->record(DtmfBlock(key), CallbackThread::own));
                 EXPECT_TRUE(device->record(DtmfBlock(' '), CallbackThread::own));
             }
             // The notice follows straight after the last block. The run has to work off what is
             // still queued before it stops, or the frame would be missing from the history and
             // its Data record from the log.
             device->endInput({GetParam().failed, "rec.wav is gone"}, CallbackThread::own);
         },
         WaitUntil([](HeadlessDialog& window) { return window.itemText(StartStopButton, 10) == "&Start"; }),
         [&](HeadlessDialog& window) {
             // Nobody has pressed the button: the caption's return to &Start, which the script has
             // just waited for, comes from the end of the input.
             EXPECT_TRUE(window.control(DeviceList).enabled);
             EXPECT_EQ(window.control(resources::HistoryList).listItems, std::vector<std::string>{"0A2D96"});
             EXPECT_EQ(window.itemText(resources::InputStateText, 100), GetParam().inputState);
             EXPECT_TRUE(waveIn.fake.lastDevice()->closed());
             EXPECT_EQ(waveIn.fake.lastDevice()->misuses(), 0);
             window.clickButton(StartStopButton); // a new run, whose input goes on
         },
         [](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(StartStopButton, 10), "&Stop");
             EXPECT_EQ(window.itemText(resources::InputStateText, 100), "rec.wav: listening");
             window.pressEscape();
         }});
    // Data stands before Stop, so the last frame was logged while the run was still on. The second
    // run is ended by Escape and therefore closes without a Stop.
    EXPECT_EQ(LogKinds(), (std::vector<std::string>{"Open", "Start", "Data", "Stop", "Start", "Close"}));
}

INSTANTIATE_TEST_SUITE_P(MainWindowTest, MainWindowInputEndTest,
                         ::testing::Values(InputEndCase{false, "rec.wav: recording ended"},
                                           InputEndCase{true, "rec.wav: input lost"}),
                         [](const ::testing::TestParamInfo<InputEndCase>& param) {
                             // GoogleTest takes letters, digits and underscores in such names, so
                             // the texts of inputState, with their spaces and punctuation, could
                             // not serve.
                             return param.param.failed ? "InputLost" : "RecordingEnded";
                         });

// A live device that goes away is opened again after growing pauses, the strip saying so
// meanwhile: the frame before the loss is logged before its Stop, the one after it after the
// new Start, and the button stops the run throughout.
TEST_F(MainWindowTest, ALiveInputLostIsOpenedAgainAndTheRunGoesOn)
{
    waveIn.fake.addDevice("USB card", true);
    capture::InputEndRelay relay(TheDecoderContext());
    waveIn.fake.setEndListener(&relay);
    // Later pauses grow from this first one, so 1 ms keeps the retries that the script waits for
    // short.
    KeepFirstReopenPause(std::chrono::milliseconds(1));
    // The block without a tone after each key keeps equal neighbours apart; without it, the first
    // two keys of 112233 would be one long 1.
    const auto recordFrame = [](FakeWaveInDevice* device, const std::string& frame) {
        for (const char key : frame) {
            EXPECT_TRUE(device->record(DtmfBlock(key), CallbackThread::own));
            EXPECT_TRUE(device->record(DtmfBlock(key), CallbackThread::own));
            EXPECT_TRUE(device->record(DtmfBlock(' '), CallbackThread::own));
        }
    };
    Run({[](HeadlessDialog& window) { window.clickButton(StartStopButton); },
         [&](HeadlessDialog&) {
             recordFrame(waveIn.fake.lastDevice(), "0A2D96");
             // Opens have to fail before the loss is reported. The other way round, the first
             // retry could succeed at once and the retrying state might never be seen.
             waveIn.fake.failOpens(true); // the card is not back yet
             // The last value sets this notice apart from those of the test above, after which the
             // run stops: with it true, the input is opened again.
             waveIn.fake.lastDevice()->endInput({true, "USB card is gone", true}, CallbackThread::own);
         },
         WaitUntil([&](HeadlessDialog&) { return waveIn.fake.openCalls() >= 4; }), // the first and three more
         [&](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(resources::InputStateText, 100), "USB card: input lost, retrying");
             EXPECT_EQ(window.itemText(StartStopButton, 10), "&Stop");
             EXPECT_FALSE(window.control(DeviceList).enabled);
             EXPECT_EQ(window.control(resources::HistoryList).listItems, std::vector<std::string>{"0A2D96"});
             waveIn.fake.failOpens(false);
         },
         WaitUntil([&](HeadlessDialog& window) {
             return window.itemText(resources::InputStateText, 100) == "USB card: listening";
         }),
         [&](HeadlessDialog&) {
             clock.advance(std::chrono::seconds(10));
             // lastDevice is asked for again because the reopening has made a new device; the one
             // used earlier in the script is the one that was lost.
             recordFrame(waveIn.fake.lastDevice(), "112233");
         },
         WaitUntil([](HeadlessDialog& window) { return window.control(resources::HistoryList).listItems.size() == 2; }),
         [](HeadlessDialog& window) {
             EXPECT_EQ(window.control(resources::HistoryList).listItems.back(), "112233");
             window.clickButton(StartStopButton);
         },
         [](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(resources::InputStateText, 100), "USB card: stopped");
             window.pressEscape();
         }});
    // The loss writes a Stop and the successful reopening a Start, while the failed tries in
    // between leave no record. The last Stop comes from the button.
    EXPECT_EQ(LogKinds(),
              (std::vector<std::string>{"Open", "Start", "Data", "Stop", "Start", "Data", "Stop", "Close"}));
    // The device that was lost has to be closed just as the one opened in its place.
    for (FakeWaveInDevice* device : waveIn.fake.openedDevices()) {
        EXPECT_TRUE(device->closed());
        EXPECT_EQ(device->misuses(), 0);
    }
}

// Stopped while it waits to be opened again: the Stop logged at the loss stands, no other comes,
// and nothing is opened any more.
TEST_F(MainWindowTest, StopWhileALostInputWaitsEndsTheRetrying)
{
    waveIn.fake.addDevice("USB card", true);
    capture::InputEndRelay relay(TheDecoderContext());
    waveIn.fake.setEndListener(&relay);
    KeepFirstReopenPause(std::chrono::milliseconds(1));
    int opensAtStop = 0;
    Run({[](HeadlessDialog& window) { window.clickButton(StartStopButton); },
         [&](HeadlessDialog&) {
             waveIn.fake.failOpens(true);
             waveIn.fake.lastDevice()->endInput({true, "USB card is gone", true}, CallbackThread::own);
         },
         WaitUntil([&](HeadlessDialog&) { return waveIn.fake.openCalls() >= 2; }),
         [](HeadlessDialog& window) { window.clickButton(StartStopButton); },
         [&](HeadlessDialog& window) {
             // Taken once the press has been handled and compared after the window has gone. Opens
             // are allowed again from here on, so a retry still pending would go through and raise
             // the count.
             opensAtStop = waveIn.fake.openCalls();
             waveIn.fake.failOpens(false);
             EXPECT_EQ(window.itemText(StartStopButton, 10), "&Start");
             EXPECT_TRUE(window.control(DeviceList).enabled);
             EXPECT_EQ(window.itemText(resources::InputStateText, 100), "USB card: stopped");
             window.pressEscape();
         }});
    EXPECT_EQ(waveIn.fake.openCalls(), opensAtStop);
    EXPECT_EQ(LogKinds(), (std::vector<std::string>{"Open", "Start", "Stop", "Close"}));
}

// Eight whole cycles of a sine in one block, one sample on each crest.
SampleBlockData SineBlock(double amplitude)
{
    // Eight cycles in 256 samples are 32 samples each, so sample 8 lies on a crest and the block's
    // peak is the amplitude itself, rounded. The amplitude may be 32767 at most, the largest value
    // a sample can hold.
    SampleBlockData block{};
    for (std::size_t n = 0; n < block.size(); ++n)
        block[n] = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2 * 3.14159265358979 * 8 * static_cast<double>(n) / 256.0)));
    return block;
}

// The meter shows the latest block's peak and RMS, and marks a level too low or clipping in
// words and in the alarm colour.
TEST_F(MainWindowTest, TheStatusStripsMeterShowsTheLevelOfTheLatestBlock)
{
    waveIn.fake.addDevice("Line in", true);
    SampleBlockData clipped{};
    clipped.fill(32767);
    // Levels are measured against 32768. A peak of 16384 is half of that, 20 * log10(0.5) = -6.0,
    // and a sine's RMS lies 3.0 below its peak, hence -9.0. The crests of 65.5 round to 66, which
    // is -53.9, and 3277 is a tenth, -20.0. In the block filled with 32767 RMS and peak are equal
    // and both round to 0.0.
    const struct {
        SampleBlockData block;
        const char* text;
        TextColour colour;
    } blocks[] = {
        {SineBlock(16384), "Peak -6.0 dBFS  RMS -9.0 dBFS", TextColour::Standard},
        {SampleBlockData{}, "Peak -inf dBFS  RMS -inf dBFS  TOO LOW", TextColour::Alarm},
        {SineBlock(65.5), "Peak -53.9 dBFS  RMS -57.0 dBFS  TOO LOW", TextColour::Alarm},
        {clipped, "Peak 0.0 dBFS  RMS 0.0 dBFS  CLIPPING", TextColour::Alarm},
        {SineBlock(3277), "Peak -20.0 dBFS  RMS -23.0 dBFS", TextColour::Standard},
    };
    std::vector<Step> script{[](HeadlessDialog& window) {
        EXPECT_EQ(window.itemText(resources::LevelText, 100), "");
        window.clickButton(StartStopButton);
    }};
    // The steps made here run after the loop has ended. They refer to elements of blocks, which
    // therefore has to live until Run has returned.
    for (const auto& b : blocks) {
        script.push_back([&](HeadlessDialog&) {
            clock.advance(std::chrono::milliseconds(LevelRefreshMs)); // the meter's next reading is due
            EXPECT_TRUE(waveIn.fake.lastDevice()->record(b.block));
        });
        script.push_back(
            WaitUntil([&](HeadlessDialog& window) { return window.itemText(resources::LevelText, 100) == b.text; }));
        script.push_back([&](HeadlessDialog& window) {
            EXPECT_EQ(window.control(resources::LevelText).textColour, b.colour) << b.text;
            EXPECT_FALSE(window.control(resources::LevelText).focused);
        });
    }
    script.push_back([](HeadlessDialog& window) { window.pressEscape(); });
    Run(script);
}

// Counts the blocks the worker has analysed.
class AnalysedBlocks final : public BlockObserver {
public:
    void blockAnalysed(const std::int32_t*, std::uint32_t, std::int32_t) override { ++count; }
    // Atomic because the worker's thread raises it while the script reads it from another.
    std::atomic<int> count{0};
};

// Between two readings that are due, the meter keeps the numbers it shows: about ten a second.
TEST_F(MainWindowTest, TheStatusStripsMeterChangesAtMostTenTimesASecond)
{
    waveIn.fake.addDevice("Line in", true);
    AnalysedBlocks analysed;
    // The context keeps a bare pointer to this local and outlives it, so the pointer is set back
    // to null at the end, after Run has returned and the capture is over.
    TheDecoderContext().blockObserver = &analysed;
    Run({[](HeadlessDialog& window) { window.clickButton(StartStopButton); },
         [&](HeadlessDialog&) { EXPECT_TRUE(waveIn.fake.lastDevice()->record(SineBlock(16384))); },
         WaitUntil([](HeadlessDialog& window) {
             return window.itemText(resources::LevelText, 100) == "Peak -6.0 dBFS  RMS -9.0 dBFS";
         }),
         [&](HeadlessDialog&) {
             // One millisecond short of the refresh period, so the block recorded now must not
             // show yet. Waiting for a count of 2 makes sure that the old numbers are still there
             // by the meter's choice, and not because the worker has yet to reach the block.
             clock.advance(std::chrono::milliseconds(LevelRefreshMs - 1));
             EXPECT_TRUE(waveIn.fake.lastDevice()->record(SineBlock(3277)));
         },
         WaitUntil([&](HeadlessDialog&) { return analysed.count == 2; }),
         [&](HeadlessDialog& window) {
             window.send(capture::RedrawMessage, 0, 0);
             EXPECT_EQ(window.itemText(resources::LevelText, 100), "Peak -6.0 dBFS  RMS -9.0 dBFS") << "not due yet";
             // The missing millisecond makes the reading due. No third block comes, so what
             // appears has to be the level of the second one, held back until now.
             clock.advance(std::chrono::milliseconds(1));
             window.send(capture::RedrawMessage, 0, 0);
             EXPECT_EQ(window.itemText(resources::LevelText, 100), "Peak -20.0 dBFS  RMS -23.0 dBFS");
             window.pressEscape();
         }});
    TheDecoderContext().blockObserver = nullptr;
}

// A path that fits stays whole; one that does not keeps its end, from a separator on where one
// lies in it, after the ellipsis, in at most the room given.
TEST(PathEndWithin, KeepsThePathsEndInTheRoomGiven)
{
    // The character \x85 is the ellipsis in Windows-1252 and counts towards the room. One literal
    // below is split after it, because the digits that follow would otherwise be read as part of
    // the escape.
    struct Case {
        const char* path;
        std::size_t room;
        const char* shown;
    };
    // The first path has 28 characters. With room for 27 the ellipsis takes one and leaves 26; the
    // last 26 begin with ar/log, so the cut moves on to the separator before log. With room for 20
    // the remaining 19 are exactly the file name, and as no separator lies in them they stay as
    // they are.
    const Case cases[] = {
        {"/var/log/KORVALE20261222.csv", 28, "/var/log/KORVALE20261222.csv"},
        {"/var/log/KORVALE20261222.csv", 27, "\x85/log/KORVALE20261222.csv"},
        {"/var/log/KORVALE20261222.csv", 21, "\x85/KORVALE20261222.csv"},
        {"/var/log/KORVALE20261222.csv", 20, "\x85KORVALE20261222.csv"},
        {"/var/log/KORVALE20261222.csv", 10,
         "\x85"
         "61222.csv"},
        {"C:\\Logs\\Site A\\KORVALE20261222.csv", 24, "\x85\\KORVALE20261222.csv"},
        {"C:\\Logs\\Site A\\KORVALE20261222.csv", 30, "\x85\\Site A\\KORVALE20261222.csv"},
        {"/var/log/KORVALE20261222.csv", 1, "\x85"},
        {"/var/log/KORVALE20261222.csv", 0, "\x85"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        const std::string shown = PathEndWithin(c.path, c.room);
        EXPECT_EQ(shown, c.shown) << c.path << " in " << c.room;
        // The ellipsis is shown even when there is no room at all, so the bound for a room of 0 is
        // 1.
        EXPECT_LE(shown.size(), std::max<std::size_t>(c.room, 1)) << c.path << " in " << c.room;
    }
}

// The frames-logged label with a log in a scratch directory, whose path is too long for the
// label: the count, then after the ellipsis the path's end from the separators before the file
// name on (a directory's own trailing separator among them).
std::string LoggedToday(const std::string& frames, const std::string& log)
{
    // In /tmp/x//K.csv the file name begins at 8. The search back from 7 passes both separators
    // and finds the x at 5, so the text is taken from 6 on: //K.csv. The log must have a directory
    // in front of its file name.
    const std::size_t fileName = log.find_last_of("/\\") + 1;
    return frames + " logged today in \x85" + log.substr(log.find_last_not_of("/\\", fileName - 1) + 1);
}

// The last frame's time and how long ago it came, and the frames logged today with the log.
TEST_F(MainWindowTest, TheStatusStripShowsTheLastFrameAndTheFramesLoggedToday)
{
    const auto sendFrame = [](HeadlessDialog& window, std::uint32_t tick) {
        for (const char key : std::string("0A2D96")) {
            window.post(analysis::KeyMessage, static_cast<WParam>(static_cast<unsigned char>(key)), tick);
            tick += 200;
        }
    };
    // Worked out from the clock's time before Run. The name carries the date, and the minutes that
    // the script lets pass stay within the same day.
    const std::string log = eventlog::LogFilePath(logDirectory.file(""), clock.utcNow()); // as the log opens it
    Run({[&](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(resources::LastFrameText, 100), "No frame yet");
             EXPECT_EQ(window.itemText(resources::LogSummaryText, 300), LoggedToday("0 frames", log));
             EXPECT_EQ(window.itemText(resources::InputStateText, 100), "Input stopped");
             clock.advance(std::chrono::seconds(75));
             sendFrame(window, 1'000'000);
         },
         [&](HeadlessDialog& window) {
             // The clock starts at 10:00:00, so 75 s put the first frame at 10:01:15; 42 s and 10
             // min later the second comes at 10:11:57. The time shown is the clock's and has
             // nothing to do with the ticks the keys carry.
             EXPECT_EQ(window.itemText(resources::LastFrameText, 100), "Last frame 10:01:15 UTC, 0 s ago");
             EXPECT_EQ(window.itemText(resources::LogSummaryText, 300), LoggedToday("1 frame", log));
             clock.advance(std::chrono::seconds(42));
             window.post(capture::RedrawMessage, 0, 0);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(resources::LastFrameText, 100), "Last frame 10:01:15 UTC, 42 s ago");
             clock.advance(std::chrono::minutes(10));
             sendFrame(window, 1'800'000);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(resources::LastFrameText, 100), "Last frame 10:11:57 UTC, 0 s ago");
             EXPECT_EQ(window.itemText(resources::LogSummaryText, 300), LoggedToday("2 frames", log));
             clock.advance(std::chrono::minutes(3));
             window.post(capture::RedrawMessage, 0, 0);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(resources::LastFrameText, 100), "Last frame 10:11:57 UTC, 3 min ago");
             window.pressEscape();
         }});
}

// "How long ago" moves on with nothing else happening, stopped and running alike: the window's
// timer rewrites it about once a second, and the focus stays where it was.
TEST_F(MainWindowTest, HowLongAgoTheLastFrameCameIsKeptCurrentByTheWindowsTimer)
{
    waveIn.fake.addDevice("Alpha", true);
    const auto lastFrame = [](HeadlessDialog& window) { return window.itemText(resources::LastFrameText, 100); };
    // The clock moves first and the timer fires after it, so that the handler already finds the
    // new time. The script fires the timer itself and does not wait for a real second to pass.
    const auto timePasses = [this](HeadlessDialog& window, std::chrono::seconds time) {
        clock.advance(time);
        EXPECT_TRUE(window.fireTimer(StatusStripTimer));
    };
    Run({[&](HeadlessDialog& window) {
             EXPECT_EQ(window.timerPeriod(StatusStripTimer), StatusStripRefreshMs);
             timePasses(window, std::chrono::seconds(75));
             EXPECT_EQ(lastFrame(window), "No frame yet");
             std::uint32_t tick = 1'000'000;
             for (const char key : std::string("0A2D96")) {
                 window.post(analysis::KeyMessage, static_cast<WParam>(static_cast<unsigned char>(key)), tick);
                 tick += 200;
             }
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(lastFrame(window), "Last frame 10:01:15 UTC, 0 s ago");
             timePasses(window, std::chrono::seconds(12));
             EXPECT_EQ(lastFrame(window), "Last frame 10:01:15 UTC, 12 s ago");
             window.clickButton(resources::StartStopButton);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(resources::StartStopButton, 30), StopCaption);
             // One second on top of the 12 shown before gives 13, now with a capture running.
             // Another three minutes make 193 s, shown as 3 min with the odd seconds left off.
             timePasses(window, std::chrono::seconds(1));
             EXPECT_EQ(lastFrame(window), "Last frame 10:01:15 UTC, 13 s ago");
             timePasses(window, std::chrono::minutes(3));
             EXPECT_EQ(lastFrame(window), "Last frame 10:01:15 UTC, 3 min ago");
             for (const HeadlessControl& control : window.controls()) {
                 EXPECT_FALSE(control.focused) << control.id;
             }
             window.clickButton(resources::StartStopButton);
             window.pressEscape();
         }});
}

// A log's path that does not fit the frames-logged label is shortened at its start, so that its
// end, the file name, stays in sight; the label's tip holds the whole path.
TEST_F(MainWindowTest, TheLogsPathKeepsItsFileNameInSightAndTheLabelsTipHoldsItAll)
{
    const std::string directory = logDirectory.file("receiver-site-a-on-the-north-ridge");
    // The directory has to exist before the window opens its log there, since the log's path is
    // what the label and its tip are to show.
    std::filesystem::create_directory(directory);
    KeepLogDirectory(directory);
    const std::string log = eventlog::LogFilePath(directory, clock.utcNow());
    const std::string fileName = eventlog::LogFileName(2026, 12, 22);
    Run({[&](HeadlessDialog& window) {
        const std::string shown = window.itemText(resources::LogSummaryText, 300);
        // The directory's name alone has 34 characters and does not fit beside the count, so the
        // cut falls on the separator before the file name.
        EXPECT_EQ(shown, "0 frames logged today in \x85/" + fileName);
        EXPECT_EQ(window.control(resources::LogSummaryText).tip, log);
        window.pressEscape();
    }});
}

// The frames of the day's earlier runs, in its log already, count among those logged today.
TEST_F(MainWindowTest, TheFramesLoggedTodayCountTheDaysEarlierRuns)
{
    const std::string log = eventlog::LogFilePath(logDirectory.file(""), clock.utcNow());
    {
        // The inner block closes the stream, so that these lines are in the file before the window
        // opens it. Binary mode keeps each \r\n as written, where text mode on Windows would add a
        // second \r.
        std::ofstream earlier(log, std::ios::binary);
        earlier
            << "KORVALE v1.1,20261222 08:00:00.000,UTC,Open   \r\n"
               "KORVALE v1.1,20261222 08:00:01.000,UTC,Start  \r\n"
               "KORVALE v1.1,20261222 08:01:00.000,UTC,Data   ,0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0\r\n"
               "KORVALE v1.1,20261222 08:02:00.000,UTC,Data   ,0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0\r\n"
               "KORVALE v1.1,20261222 08:03:00.000,UTC,Stop  \r\n"
               "KORVALE v1.1,20261222 08:03:01.000,UTC,Close  \r\n";
    }
    Run({[&](HeadlessDialog& window) {
             // Two of the six records are Data, and those alone count as frames. The one sent next
             // brings the count to 3.
             EXPECT_EQ(window.itemText(resources::LogSummaryText, 300), LoggedToday("2 frames", log));
             std::uint32_t tick = 1'000'000;
             for (const char key : std::string("0A2D96")) {
                 window.post(analysis::KeyMessage, static_cast<WParam>(static_cast<unsigned char>(key)), tick);
                 tick += 200;
             }
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(resources::LogSummaryText, 300), LoggedToday("3 frames", log));
             window.pressEscape();
         }});
}

// Holds the worker inside its first block until the test lets it go.
class HeldWorker final : public BlockObserver {
public:
    void blockAnalysed(const std::int32_t*, std::uint32_t, std::int32_t) override
    {
        // The wait below gives up the mutex while it sleeps, so release can take it. released_ is
        // never set back, which lets the blocks after the first pass straight through.
        std::unique_lock lock(mutex_);
        entered_ = true;
        // The worker and the test wait on one condition variable for different flags, so all
        // waiters are woken and each checks its own.
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    bool waitUntilHeld()
    {
        std::unique_lock lock(mutex_);
        // Gives false after 20 s without a block, so that a worker that never gets here ends in a
        // failed check and not in a test that hangs.
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return entered_; });
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    // Guards entered_ and released_, which the worker's thread and the test's both use.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
};

// Keeps the notices in the order they came, so that a test can check their numbers as well as how
// often it was told.
class DropsHeard final : public DroppedAudioListener {
public:
    void audioDropped(std::uint32_t blocks, std::uint32_t blocksInCapture) override
    {
        told.emplace_back(blocks, blocksInCapture);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> told;
};

// A block the full ring refuses is counted in the strip and told to the listener once.
TEST_F(MainWindowTest, AudioTheRingDropsIsCountedInTheStripAndToldOnce)
{
    waveIn.fake.addDevice("Line in", true);
    HeldWorker worker;
    DropsHeard heard;
    TheDecoderContext().blockObserver = &worker;
    KeepDroppedAudioListener(&heard);
    Run({[](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(resources::DroppedText, 100), "");
             window.clickButton(StartStopButton);
         },
         [&](HeadlessDialog&) {
             FakeWaveInDevice& device = *waveIn.fake.lastDevice();
             EXPECT_TRUE(device.record(SineBlock(1000)));
             // How many more blocks fit is certain only with the worker held at a known point.
             // From here on 42 go into the ring and the one after them is refused.
             ASSERT_TRUE(worker.waitUntilHeld());
             for (int i = 0; i < 42; ++i)
                 EXPECT_TRUE(device.record(SineBlock(1000))); // the ring is full
             EXPECT_TRUE(device.record(SineBlock(1000)));     // refused
             // Of the 45 blocks tried the device takes 44. This last one finds no buffer and never
             // gets to the window's side, so the strip counts one dropped block and not two.
             EXPECT_FALSE(device.record(SineBlock(1000)));    // the device holds no buffer now
             worker.release();
         },
         WaitUntil([](HeadlessDialog& window) { return !window.itemText(resources::DroppedText, 100).empty(); }),
         [&](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(resources::DroppedText, 100), "Dropped 1 block");
             EXPECT_EQ(window.control(resources::DroppedText).textColour, TextColour::Alarm);
             // One more redraw with nothing newly dropped; the next step then shows that the
             // listener was not told a second time.
             window.post(capture::RedrawMessage, 0, 0);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(heard.told, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1}}));
             window.clickButton(StartStopButton);
         },
         [](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(resources::DroppedText, 100), "Dropped 1 block") << "kept after Stop";
             window.clickButton(StartStopButton);
         },
         [](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(resources::DroppedText, 100), "") << "a new capture starts from none";
             window.pressEscape();
         }});
    // The listener and the observer are locals of this test, so both are taken off again once Run
    // has returned.
    KeepDroppedAudioListener(nullptr);
    TheDecoderContext().blockObserver = nullptr;
    EXPECT_EQ(heard.told.size(), 1u);
}

TEST(MainWindowProc, CommandsAnswerTrueAndEverythingElseFalse)
{
    // The procedure is called directly, without a run around it, so the answers checked are its
    // own and not what a dialog makes of them.
    HeadlessDialog window(resources::MainDialogTemplate, &resources::MainMenuTemplate, nullptr);
    struct Case {
        std::uint32_t message;
        WParam wParam;
        std::intptr_t result;
    };
    // A command is answered as dealt with even when nothing comes of it, as with id 0. WM_CLOSE
    // gets 0, which leaves it to a dialog's default handling; that is how the close box can still
    // end a window elsewhere.
    const Case cases[] = {
        {WM_COMMAND, 0, 1},
        {WM_COMMAND, MakeWParam(DeviceList, CBN_SELCHANGE), 1},
        {WM_COMMAND, MakeWParam(resources::HistoryList, LBN_SELCHANGE), 1},
        {WM_CLOSE, 0, 0},
        {WM_USER + 5, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindowProc(&window, c.message, c.wParam, 0), c.result) << c.message;
    // None of these messages may end the window: the list notifications change no result, and
    // WM_CLOSE does nothing when it is handed to the procedure alone.
    EXPECT_FALSE(window.dialogResult().has_value());
    // The notification code in the high word is not looked at.
    EXPECT_EQ(MainWindowProc(&window, WM_COMMAND, MakeWParam(resources::ExitCommand, 1), 0), 1);
    EXPECT_EQ(window.dialogResult(), std::optional<std::intptr_t>(IDOK));
}

} // namespace
