// The frames' times and values at hand in the main window: each history entry's tip, the line of
// the entry the user selects on the status line, and the mark on values grown stale.
#include "main_window_harness.h"

#include "capture/capture_control.h"
#include "platform/core/crt.h"
#include "ui/window_watch.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace platform;
using resources::HistoryList;
using resources::MainWindowParameterRows;
using resources::StatusText;

using Step = std::function<void(HeadlessDialog&)>;

Step SendFrame(std::string keys, std::uint32_t tick)
{
    return [keys, tick](HeadlessDialog& window) {
        std::uint32_t at = tick;
        for (const char key : keys) {
            window.post(analysis::KeyMessage, static_cast<unsigned char>(key), at);
            at += 100;
        }
    };
}

// The line the window itself shows for its latest frame: the UTC time of its record, its text,
// and each parameter row's name label, value edit and units label.
std::string ShownLine(HeadlessDialog& window, const std::string& utc, const std::string& frameText)
{
    std::string line = utc + " " + frameText;
    for (int row = 0; row < TheDecoderContext().NumParameters; ++row) {
        const resources::ParameterRowIds& ids = MainWindowParameterRows[row];
        line += (row == 0 ? " " : ", ") + window.itemText(ids.nameLabelId, 64) + "="
            + window.itemText(ids.valueEditId, 64) + " " + window.itemText(ids.unitsLabelId, 64);
    }
    return line;
}

TEST_F(MainWindowTest, EachHistoryEntryTellsItsFramesTimeAndValuesAndTheSelectedOneIsOnTheStatusLine)
{
    std::vector<std::string> lines; // as the window showed each frame
    const auto note = [&](std::string frameText) {
        return [&, frameText](HeadlessDialog& window) {
            lines.push_back(ShownLine(window, FormatIsoUtc(clock.utcNow()), frameText));
        };
    };
    const auto tips = [](HeadlessDialog& window) { return window.control(HistoryList).listTips; };
    const auto status = [](HeadlessDialog& window) { return window.itemText(StatusText, 300); };
    Run({SendFrame("0A2D96", 1'000'000), note("0A2D96"),
         [this](HeadlessDialog&) { clock.advance(std::chrono::seconds(20)); }, SendFrame("002D00", 1'020'000),
         note("002D00"),
         [&](HeadlessDialog& window) {
             EXPECT_EQ(window.control(HistoryList).listItems, (std::vector<std::string>{"0A2D96", "002D00"}));
             EXPECT_EQ(tips(window), lines);
             EXPECT_EQ(status(window), ""); // the newest entry, selected by the frame itself
             window.chooseListItem(HistoryList, 0);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(status(window), lines[0]);
             window.chooseListItem(HistoryList, 1);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(status(window), lines[1]);
             window.chooseListItem(HistoryList, 0);
         },
         SendFrame("0A2D96", 1'040'000), // selects its own entry: the user's choice is gone
         [&](HeadlessDialog& window) {
             EXPECT_EQ(status(window), "");
             EXPECT_EQ(window.control(HistoryList).selection, 2);
             window.pressEscape();
         }});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0], lines[1]);
}

// Values older than the silence time, or an hour where none is set, carry the stale mark after
// any alarm mark, checked as time passes (at each redraw); the next frame takes it off.
TEST_F(MainWindowTest, ValuesOlderThanTheSilenceTimeAreMarkedStaleUntilTheNextFrame)
{
    struct Case {
        const char* storedSilence; // nullptr: none stored
        std::chrono::seconds staleAfter;
    };
    const Case cases[] = {{nullptr, std::chrono::seconds(StaleSecondsWithoutSilence)},
                          {"600", std::chrono::seconds(600)},
                          {"0", std::chrono::seconds(StaleSecondsWithoutSilence)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedSilence != nullptr ? c.storedSilence : "no silence time");
        ResetDecoderState();
        registry.memory.storeValue(SettingsKeyName, "ParameterLimit1", "<60");
        if (c.storedSilence != nullptr)
            registry.memory.storeValue(SettingsKeyName, "SilenceSeconds", c.storedSilence);
        const auto passTime = [this](std::chrono::seconds time) {
            return [this, time](HeadlessDialog& window) {
                clock.advance(time);
                window.post(capture::RedrawMessage, 0, 0);
            };
        };
        const auto expectValues = [](std::string temperature, std::string rssi) {
            return [temperature, rssi](HeadlessDialog& window) {
                EXPECT_EQ(window.itemText(MainWindowParameterRows[0].valueEditId, 64), temperature);
                EXPECT_EQ(window.itemText(MainWindowParameterRows[2].valueEditId, 64), rssi);
            };
        };
        const std::string stale = StaleMark;
        Run({passTime(c.staleAfter + std::chrono::seconds(1)), expectValues("", ""), // nothing shown: nothing marked
             SendFrame("002D96", 1'000'000), expectValues("72.73 !", "-102.5"),      // PA Temp in alarm
             passTime(c.staleAfter), expectValues("72.73 !", "-102.5"), passTime(std::chrono::seconds(1)),
             expectValues("72.73 !" + stale, "-102.5" + stale), SendFrame("0A2D96", 1'000'000 + 4'000'000),
             expectValues("23.04", "-102.5"), [](HeadlessDialog& window) { window.pressEscape(); }});
    }
}

} // namespace
