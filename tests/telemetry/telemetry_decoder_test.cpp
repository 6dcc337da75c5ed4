#include "telemetry/telemetry_decoder.h"

#include "context/decoder_context.h"
#include "log/event_log.h"
#include "settings/parameter_table.h"
#include "support/memory_registry.h"
#include "support/scratch_directory.h"
#include "support/service_scopes.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

using telemetry::DecodeKey;

namespace {

struct RecordedFrame {
    std::string text;
    std::vector<std::int32_t> bytes;
    std::vector<double> values;
};

class RecordingDisplay final : public telemetry::TelemetryDisplay {
public:
    void appendKey(char key) override { keys += key; }
    void appendDigit(char digit) override { digits += digit; }
    void showDecoderWindow(std::string_view text) override { window = text; }
    void addHistoryEntry(std::string_view frameText) override
    {
        history.emplace_back(frameText);
        selected = static_cast<int>(history.size()) - 1;
    }
    void showValue(std::int32_t valueEditId, std::string_view text) override { values[valueEditId] = text; }
    void showFrame(const telemetry::DecodedFrame& frame) override
    {
        frames.push_back({std::string(frame.text),
                          {std::begin(frame.bytes), std::end(frame.bytes)},
                          {std::begin(frame.values), std::end(frame.values)}});
    }

    std::string keys, digits, window;
    std::vector<std::string> history;
    int selected = -1;
    std::map<std::int32_t, std::string> values;
    std::vector<RecordedFrame> frames;
};

constexpr std::uint32_t Idle = 100000; // a tick counter that has run for a while

class TelemetryDecoder : public testing::Test {
protected:
    TelemetryDecoder()
    {
        telemetry::TheTelemetryDecoderState() = {};
        settings::LoadParameters(*context); // the default parameters, three in use
    }

    // Sends the keys with ticks first, first + step, ...; returns the tick of the last.
    std::uint32_t send(std::string_view keys, std::uint32_t first, std::uint32_t step)
    {
        std::uint32_t tick = first;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            tick = first + static_cast<std::uint32_t>(i) * step;
            DecodeKey(*context, display, keys[i], tick);
        }
        return tick;
    }
    void endFirstFrame() { telemetry::TheTelemetryDecoderState().FirstFrame = false; }

    platform::MemoryRegistry store;
    RegistryScope installed{store};
    std::unique_ptr<DecoderContext> context = std::make_unique<DecoderContext>();
    RecordingDisplay display;
};

TEST_F(TelemetryDecoder, DecodesTheWorkedExample)
{
    send("0A2D96", Idle, 500);
    ASSERT_EQ(display.history, std::vector<std::string>{"0A2D96"});
    EXPECT_EQ(display.selected, 0);
    EXPECT_EQ(display.values,
              (std::map<std::int32_t, std::string>{{1020, "23.04"}, {1024, "5.091"}, {1027, "-102.5"}}));
    ASSERT_EQ(display.frames.size(), 1u);
    const RecordedFrame& frame = display.frames[0];
    EXPECT_EQ(frame.text, "0A2D96");
    EXPECT_EQ(frame.bytes, (std::vector<std::int32_t>{160, 210, 105, 0, 0}));
    EXPECT_NEAR(frame.values[0], 23.04332, 1e-9);
    EXPECT_NEAR(frame.values[1], 5.0913, 1e-9);
    EXPECT_NEAR(frame.values[2], -102.490515, 1e-9);
    EXPECT_EQ(frame.values[3], 0.0);
    EXPECT_EQ(frame.values[4], 0.0);
    EXPECT_FALSE(telemetry::TheTelemetryDecoderState().FirstFrame);
}

TEST_F(TelemetryDecoder, ShowsEveryKeyItsDigitAndTheWindow)
{
    send("*#D0", Idle, 100);
    EXPECT_EQ(display.keys, "*#D0");
    EXPECT_EQ(display.digits, "EFD0");
    EXPECT_EQ(display.window, "EFD0");
    send("123456789", Idle + 20000, 100);
    EXPECT_EQ(display.keys, "*#D0123456789") << "nothing clears the keys";
    EXPECT_EQ(display.window, "456789");
}

struct Timing {
    const char* what;
    std::uint32_t keyBefore; // tick of the key just before the burst
    std::uint32_t first;     // tick of the burst's first key
    std::uint32_t span;      // from its first key to its sixth
    bool frame;
};

std::ostream& operator<<(std::ostream& out, const Timing& test) { return out << test.what; }

class Timings : public TelemetryDecoder, public testing::WithParamInterface<Timing> {};

TEST_P(Timings, DecideWhetherSixKeysAreAFrame)
{
    endFirstFrame();
    const Timing& timing = GetParam();
    DecodeKey(*context, display, '7', timing.keyBefore);
    const char burst[] = "0A2D96";
    for (std::uint32_t i = 0; i < 6; ++i)
        DecodeKey(*context, display, burst[i], timing.first + timing.span * i / 5);
    EXPECT_EQ(display.history.size(), timing.frame ? 1u : 0u);
    if (timing.frame) {
        EXPECT_EQ(display.history[0], "0A2D96");
    }
}

constexpr std::uint32_t NearWrap = 0xFFFFFFFFu - 2000u;

INSTANTIATE_TEST_SUITE_P(, Timings,
                         testing::Values(Timing{"Span4999", Idle, Idle + 6000, 4999, true},
                                         Timing{"Span5000", Idle, Idle + 6000, 5000, false},
                                         Timing{"Gap5000", Idle, Idle + 5000, 1000, false},
                                         Timing{"Gap5001", Idle, Idle + 5001, 1000, true},
                                         Timing{"Span4999AcrossTheWrap", NearWrap - 6000, NearWrap, 4999, true},
                                         Timing{"Span5000AcrossTheWrap", NearWrap - 6000, NearWrap, 5000, false},
                                         Timing{"Gap5000AcrossTheWrap", NearWrap, NearWrap + 5000, 1000, false},
                                         Timing{"Gap5001AcrossTheWrap", NearWrap, NearWrap + 5001, 1000, true}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(TelemetryDecoder, ALongBurstGivesOneFrameOfItsFirstKeys)
{
    endFirstFrame();
    send("123456789", Idle, 200); // 2N + 3 keys
    EXPECT_EQ(display.history, std::vector<std::string>{"123456"});
    EXPECT_EQ(display.window, "456789");
}

TEST_F(TelemetryDecoder, AShortBurstIsNoFrameAndDoesNotSpoilTheNext)
{
    endFirstFrame();
    const std::uint32_t last = send("12345", Idle, 200);
    EXPECT_TRUE(display.history.empty());
    EXPECT_EQ(display.window, "12345");
    send("0A2D96", last + 6000, 200);
    EXPECT_EQ(display.history, std::vector<std::string>{"0A2D96"});
}

TEST_F(TelemetryDecoder, TheFirstFrameNeedsNoSilenceButTheNextDoes)
{
    const std::uint32_t last = send("0A2D96", Idle, 200);
    EXPECT_EQ(display.history.size(), 1u);
    send("0A2D96", last + 1000, 200);
    EXPECT_EQ(display.history.size(), 1u);
}

TEST_F(TelemetryDecoder, OneParameterTakesTwoKeysLowNibbleFirst)
{
    context->NumParameters = 1;
    send("5A", Idle, 200);
    ASSERT_EQ(display.frames.size(), 1u);
    EXPECT_EQ(display.frames[0].bytes, (std::vector<std::int32_t>{165, 0, 0, 0, 0}));
    EXPECT_EQ(display.values, (std::map<std::int32_t, std::string>{{1020, "21.49"}})); // 165 * -0.31056 + 72.73292
}

TEST_F(TelemetryDecoder, EveryKeyStandsForItsDigit)
{
    context->NumParameters = 5;
    send("0123456789", Idle, 100);
    send("ABCD*#1234", Idle + 10000, 100);
    EXPECT_EQ(display.history, (std::vector<std::string>{"0123456789", "ABCDEF1234"}));
    ASSERT_EQ(display.frames.size(), 2u);
    EXPECT_EQ(display.frames[0].bytes, (std::vector<std::int32_t>{0x10, 0x32, 0x54, 0x76, 0x98}));
    EXPECT_EQ(display.frames[1].bytes, (std::vector<std::int32_t>{0xBA, 0xDC, 0xFE, 0x21, 0x43}));
}

TEST_F(TelemetryDecoder, LoweringTheParameterCountTrimsTheWindowAtTheNextKey)
{
    context->NumParameters = 5;
    send("0123456789", Idle, 100);
    EXPECT_EQ(display.window, "0123456789");
    context->NumParameters = 2;
    DecodeKey(*context, display, 'A', Idle + 20000);
    EXPECT_EQ(display.window, "789A");
}

TEST_F(TelemetryDecoder, DigitsMissingFromAShortWindowCountAsZero)
{
    // While the tick counter is below 5000 the first key already passes the test.
    DecodeKey(*context, display, '9', 100);
    ASSERT_EQ(display.frames.size(), 1u);
    EXPECT_EQ(display.frames[0].text, "9");
    EXPECT_EQ(display.history, std::vector<std::string>{"9"});
    EXPECT_EQ(display.frames[0].bytes, (std::vector<std::int32_t>{9, 0, 0, 0, 0}));
    EXPECT_EQ(display.values.at(1024), "-0.69");
    EXPECT_EQ(display.values.at(1027), "-143.7");
}

TEST_F(TelemetryDecoder, CharactersOffTheKeypadAreIgnored)
{
    send("12", Idle, 100);
    const telemetry::TelemetryDecoderState before = telemetry::TheTelemetryDecoderState();
    for (const char key : {'\0', 'E', 'F', 'a', 'x', ' ', '\xB0'})
        DecodeKey(*context, display, key, Idle + 300);
    const telemetry::TelemetryDecoderState& after = telemetry::TheTelemetryDecoderState();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(display.keys, "12");
    EXPECT_EQ(display.digits, "12");
}

struct Count {
    const char* what;
    std::int32_t numParameters;
    std::size_t windowDigits;
    std::size_t valuesShown;
};

std::ostream& operator<<(std::ostream& out, const Count& test) { return out << test.what; }

class Counts : public TelemetryDecoder, public testing::WithParamInterface<Count> {};

TEST_P(Counts, OutsideOneToFiveStayWithinTheTables)
{
    context->NumParameters = GetParam().numParameters;
    send("0123456789ABCD*#", Idle, 100);
    EXPECT_EQ(display.window.size(), GetParam().windowDigits);
    ASSERT_EQ(display.frames.size(), 1u);
    EXPECT_EQ(display.values.size(), GetParam().valuesShown);
    if (GetParam().valuesShown == 0) {
        EXPECT_EQ(display.frames[0].bytes, (std::vector<std::int32_t>{0, 0, 0, 0, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(, Counts,
                         testing::Values(Count{"Zero", 0, 2, 0}, Count{"Negative", -7, 2, 0},
                                         Count{"Lowest", INT32_MIN, 2, 0}, Count{"Six", 6, 10, 5},
                                         Count{"Highest", INT32_MAX, 10, 5}),
                         [](const auto& test) { return std::string(test.param.what); });

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(TelemetryDecoder, WritesEachFrameToTheLogWhenItIsOpen)
{
    ScratchDirectory scratch;
    platform::VirtualClock clock(0,
                                 std::chrono::sys_days{std::chrono::year{2005} / 3 / 14} + std::chrono::hours(9)
                                     + std::chrono::minutes(31) + std::chrono::seconds(2)
                                     + std::chrono::milliseconds(250));
    ClockScope installedClock{clock};

    send("0A2D96", Idle, 200); // log closed: the frame is shown, nothing is written
    EXPECT_EQ(display.history.size(), 1u);

    eventlog::OpenEventLog(*context, nullptr, scratch.path().string());
    ASSERT_NE(context->logFile, nullptr);
    send("0A2D96", Idle + 10000, 200);
    EXPECT_EQ(display.history.size(), 2u);
    eventlog::CloseEventLog(*context);
    const std::string log = ReadFile(scratch.path() / "KORVALE20050314.csv");
    EXPECT_EQ(log,
              "KORVALE v1.1,20050314 09:31:02.250,UTC,Open   \r\n"
              "KORVALE v1.1,20050314 09:31:02.250,UTC,Data   ,0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0\r\n"
              "KORVALE v1.1,20050314 09:31:02.250,UTC,Close  \r\n");
}

} // namespace
