// The main window's remembered choices: the device, the threshold factor and the talk-off guard
// stored as they are made and restored at the next start, the program's given choices taking
// their place, and Start pressed on its own when asked for.
#include "main_window_harness.h"

#include "platform/core/crt.h"

#include <cmath>
#include <span>

namespace {

using namespace platform;
using resources::DeviceList;
using resources::StartStopButton;
using resources::StatusText;
using resources::ThresholdEdit;
using resources::ThresholdScroll;

using MainWindowChoicesTest = MainWindowTest;

// Blocks of 256 samples of key 1 (697 and 1209 Hz), each tone at amplitude 6000.
std::vector<std::int16_t> KeyOne(std::size_t blocks)
{
    std::vector<std::int16_t> samples(256 * blocks);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / 11025.0;
        samples[i] = static_cast<std::int16_t>(std::lround(
            6000.0 * (std::sin(2 * 3.14159265358979 * 697 * t) + std::sin(2 * 3.14159265358979 * 1209 * t))));
    }
    return samples;
}

TEST_F(MainWindowChoicesTest, AFreshStoreGetsTheDefaultChoicesWrittenAndTheFirstDevice)
{
    waveIn.fake.addDevice("Beta", true);
    waveIn.fake.addDevice("Alpha", true);
    Run({[](HeadlessDialog& window) {
        EXPECT_EQ(window.comboSelection(DeviceList), 0);
        EXPECT_EQ(window.itemText(ThresholdEdit, 30), "8");
        EXPECT_EQ(window.itemText(StatusText, 200), "");
        EXPECT_TRUE(window.messageBoxes().empty());
        window.pressEscape();
    }});
    EXPECT_EQ(Setting("DeviceName"), "");
    EXPECT_EQ(Setting("ThresholdFactor"), "8");
    EXPECT_EQ(Setting("TalkOffGuard"), "0");
    EXPECT_EQ(TheDecoderContext().TalkOffGuard, 0);
}

// The device chosen in the list and the threshold stepped are stored at once, the guard given
// once is stored too; the next start restores all three without being given anything.
TEST_F(MainWindowChoicesTest, TheChosenDeviceThresholdAndGuardAreRestoredAtTheNextStart)
{
    waveIn.fake.addDevice("Gamma", true); // device IDs 0, 1, 2; listed Alpha, Beta, Gamma
    waveIn.fake.addDevice("Beta", true);
    waveIn.fake.addDevice("Alpha", true);
    KeepTalkOffGuard(true);
    Run({[](HeadlessDialog& window) { window.chooseComboItem(DeviceList, 1); },
         [this](HeadlessDialog& window) {
             EXPECT_EQ(Setting("DeviceName"), "Beta");
             window.clickScrollArrow(ThresholdScroll, SB_LINEUP);
             window.clickScrollArrow(ThresholdScroll, SB_LINEUP);
         },
         [this](HeadlessDialog& window) {
             EXPECT_EQ(Setting("ThresholdFactor"), "10");
             window.pressEscape();
         }});
    EXPECT_EQ(Setting("TalkOffGuard"), "1");

    KeepTalkOffGuard(std::nullopt);
    DecoderContext& context = TheDecoderContext();
    Run({[&](HeadlessDialog& window) {
             EXPECT_EQ(window.comboSelection(DeviceList), 1);
             EXPECT_EQ(window.itemText(ThresholdEdit, 30), "10");
             EXPECT_EQ(GetThresholdFactor(context), 10);
             EXPECT_EQ(context.TalkOffGuard, 1);
             EXPECT_EQ(window.itemText(StatusText, 200), "");
             window.clickButton(StartStopButton);
         },
         [](HeadlessDialog& window) {
             window.clickButton(StartStopButton);
             window.pressEscape();
         }});
    EXPECT_EQ(waveIn.openedIds, std::vector<std::uint32_t>{1});
}

// Only a change is stored: the arrows at the end of the range, and the requests that move
// nothing, write nothing.
TEST_F(MainWindowChoicesTest, TheThresholdIsStoredOnlyWhenItChanges)
{
    registry.memory.storeValue(SettingsKeyName, "ThresholdFactor", "20");
    int written = 0;
    Run({[&](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(ThresholdEdit, 30), "20");
             written = registry.memory.valuesSet();
             window.clickScrollArrow(ThresholdScroll, SB_LINEUP);
             window.post(WM_VSCROLL, SB_ENDSCROLL, 0);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(registry.memory.valuesSet(), written);
             window.clickScrollArrow(ThresholdScroll, SB_LINEDOWN);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(registry.memory.valuesSet(), written + 1);
             EXPECT_EQ(Setting("ThresholdFactor"), "19");
             window.pressEscape();
         }});
}

// A stored device that is not listed any more: the first one is selected, the status line says
// so without a box, and the stored name stays for when the device is back.
struct GoneDeviceCase {
    std::vector<const char*> devices;
    const char* status;
};

class GoneDeviceTest : public MainWindowTest, public testing::WithParamInterface<GoneDeviceCase> {};

TEST_P(GoneDeviceTest, FallsBackToTheFirstAndTheStatusSaysSo)
{
    const GoneDeviceCase& c = GetParam();
    for (const char* device : c.devices)
        waveIn.fake.addDevice(device, true);
    registry.memory.storeValue(SettingsKeyName, "DeviceName", "USB headset");
    Run({[&](HeadlessDialog& window) {
        EXPECT_EQ(window.comboSelection(DeviceList), c.devices.empty() ? CB_ERR : 0);
        EXPECT_EQ(window.itemText(StatusText, 200), c.status);
        EXPECT_TRUE(window.messageBoxes().empty());
        window.pressEscape();
    }});
    EXPECT_EQ(Setting("DeviceName"), "USB headset");
}

INSTANTIATE_TEST_SUITE_P(
    MainWindowChoices, GoneDeviceTest,
    testing::Values(GoneDeviceCase{{"Zeta", "Alpha"}, "The input \"USB headset\" is not there; \"Alpha\" is chosen"},
                    GoneDeviceCase{{}, "The input \"USB headset\" is not there; no input is listed"}));

// The fallback stays in the strip's input field where the operator looks, across Start and Stop
// (the watch's status line takes the line above it at Start), until another device is chosen.
TEST_F(MainWindowChoicesTest, TheFallbackStaysInTheInputFieldUntilAnotherDeviceIsChosen)
{
    waveIn.fake.addDevice("Beta", true); // device IDs 0, 1; listed Alpha, Beta
    waveIn.fake.addDevice("Alpha", true);
    registry.memory.storeValue(SettingsKeyName, "DeviceName", "USB headset");
    const char* const gone = " (the stored device \"USB headset\" is gone)";
    const auto inputField = [](HeadlessDialog& window) { return window.itemText(resources::InputStateText, 200); };
    Run({[&](HeadlessDialog& window) {
             EXPECT_EQ(inputField(window), std::string("Input stopped") + gone);
             window.clickButton(StartStopButton);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(window.itemText(StartStopButton, 30), StopCaption);
             EXPECT_EQ(inputField(window), std::string("Alpha: listening") + gone);
             EXPECT_EQ(window.control(resources::InputStateText).tip, inputField(window)); // the field cuts it off
             window.clickButton(StartStopButton);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(inputField(window), std::string("Alpha: stopped") + gone);
             window.chooseComboItem(DeviceList, 1);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(inputField(window), "Alpha: stopped");
             EXPECT_EQ(window.control(resources::InputStateText).tip, "");
             window.clickButton(StartStopButton);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(inputField(window), "Beta: listening");
             window.clickButton(StartStopButton);
             window.pressEscape();
         }});
    EXPECT_EQ(Setting("DeviceName"), "Beta");
}

// Stored choices that cannot be used are told once, in one box, and kept; their defaults apply.
TEST_F(MainWindowChoicesTest, StoredChoicesThatCannotBeUsedAreToldOnceAndKept)
{
    waveIn.fake.addDevice("Alpha", true);
    registry.memory.storeValue(SettingsKeyName, "DeviceName", "Alpha");
    registry.memory.denyReading(SettingsKeyName, "DeviceName");
    registry.memory.storeValue(SettingsKeyName, "ThresholdFactor", "9x");
    registry.memory.storeValue(SettingsKeyName, "TalkOffGuard", "2");
    DecoderContext& context = TheDecoderContext();
    Run({[&](HeadlessDialog& window) {
        window.pressEscape();
        ASSERT_EQ(window.messageBoxes().size(), 1u);
        EXPECT_EQ(window.messageBoxes()[0].text,
                  "Could not read the setting DeviceName (access denied); its default applies for this run, and the "
                  "stored value is kept\n"
                  "Could not use the settings ThresholdFactor (\"9x\" is not a whole number from 1 to 20: 8 applies "
                  "for this run), TalkOffGuard (\"2\" is not 0 (off) or 1 (on): 0 applies for this run); the stored "
                  "texts are kept until new values are saved");
        EXPECT_EQ(GetThresholdFactor(context), 8);
        EXPECT_EQ(context.TalkOffGuard, 0);
        EXPECT_EQ(window.comboSelection(DeviceList), 0);
    }});
    EXPECT_EQ(Setting("ThresholdFactor"), "9x");
    EXPECT_EQ(Setting("TalkOffGuard"), "2");
}

// What the program's options give beats the stored choices, is stored as a choice, and Start is
// pressed once the window is up: the given device captures, with the given threshold and guard.
TEST_F(MainWindowChoicesTest, GivenChoicesBeatTheStoredOnesAreStoredAndStartIsPressedOnItsOwn)
{
    waveIn.fake.addDevice("Alpha", true);
    waveIn.fake.addDevice("rec.wav", true);
    registry.memory.storeValue(SettingsKeyName, "DeviceName", "Alpha");
    registry.memory.storeValue(SettingsKeyName, "ThresholdFactor", "5");
    registry.memory.storeValue(SettingsKeyName, "TalkOffGuard", "0");
    KeepGivenDevice("rec.wav");
    KeepGivenThresholdFactor(9);
    KeepTalkOffGuard(true);
    KeepStartAtOnce(true);
    DecoderContext& context = TheDecoderContext();
    const std::vector<std::int16_t> key = KeyOne(2), silence(256, 0);
    Run({WaitUntil([](HeadlessDialog& window) { return window.itemText(StartStopButton, 10) == StopCaption; }),
         [&](HeadlessDialog& window) {
             EXPECT_EQ(waveIn.openedIds, std::vector<std::uint32_t>{1});
             EXPECT_EQ(window.itemText(ThresholdEdit, 30), "9");
             EXPECT_EQ(GetThresholdFactor(context), 9);
             EXPECT_EQ(context.TalkOffGuard, 1);
             FakeWaveInDevice* device = waveIn.fake.lastDevice();
             for (const auto* part : {&key, &silence})
                 for (std::size_t at = 0; at < part->size(); at += 256)
                     EXPECT_TRUE(device->record(std::span(*part).subspan(at, 256)));
         },
         WaitUntil([](HeadlessDialog& window) { return window.itemText(resources::ActualEdit, 100) == "1"; }),
         [](HeadlessDialog& window) {
             window.clickButton(StartStopButton);
             window.pressEscape();
         }});
    EXPECT_EQ(Setting("DeviceName"), "rec.wav");
    EXPECT_EQ(Setting("ThresholdFactor"), "9");
    EXPECT_EQ(Setting("TalkOffGuard"), "1");
    EXPECT_EQ(LogKinds(), (std::vector<std::string>{"Open", "Start", "Stop", "Close"}));
}

} // namespace
