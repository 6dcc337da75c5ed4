// A day's log in a scratch directory, on a clock that stands at a moment of 14 March 2005.
#pragma once

#include "context/decoder_context.h"
#include "log/event_log.h"
#include "support/headless_dialog.h"
#include "support/scratch_directory.h"
#include "support/service_scopes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace eventlogtest {

namespace fs = std::filesystem;
using namespace std::chrono;

inline std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline sys_time<milliseconds> Utc(int year, unsigned month, unsigned day, int hour, int minute, int second, int ms)
{
    return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}} + hours(hour)
        + minutes(minute) + seconds(second) + milliseconds(ms);
}

inline const std::int32_t SampleBytes[5] = {160, 210, 105, 0, 0};
inline const double SampleValues[5] = {23.04332, 5.0913, -102.490515, 0, 0};

class EventLog : public testing::Test {
protected:
    // Moves the clock to a moment of 14 March 2005.
    void at(int hour, int minute, int second, int ms)
    {
        clock.setElapsed(Utc(2005, 3, 14, hour, minute, second, ms) - Utc(2005, 3, 14, 9, 26, 53, 589));
    }
    std::string logText(const char* name = "KORVALE20050314.csv") { return ReadFile(scratch.path() / name); }
    std::string logPath() const { return scratch.file("KORVALE20050314.csv"); }
    void open() { eventlog::OpenEventLog(*context, &window, scratch.path().string()); }
    void expectOneWarning(const std::string& text)
    {
        ASSERT_EQ(window.messageBoxes().size(), 1u);
        EXPECT_EQ(window.messageBoxes()[0].text, text);
        EXPECT_EQ(window.messageBoxes()[0].caption, "KORVALE");
        EXPECT_EQ(window.messageBoxes()[0].style, platform::MB_OK | platform::MB_ICONWARNING);
    }

    ScratchDirectory scratch;
    platform::VirtualClock clock{0, Utc(2005, 3, 14, 9, 26, 53, 589)};
    ClockScope installed{clock};
    platform::HeadlessDialog window;
    std::unique_ptr<DecoderContext> context = std::make_unique<DecoderContext>();
};

} // namespace eventlogtest
