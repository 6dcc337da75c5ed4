#include "cli/tone/value_encoding.h"

#include "context/decoder_context.h"
#include "platform/window/headless_window.h"
#include "settings/parameter_table.h"
#include "support/memory_registry.h"
#include "support/service_scopes.h"
#include "support/value_or_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using cli::FrameText;
using testing::HasSubstr;

namespace {

// The frame's text, or the error.
ValueOrError<std::string> EncodeValues(std::string_view values, const settings::TelemetryParameter* parameters,
                                       std::int32_t count)
{
    return Take<std::string>([&](std::string& error) { return cli::EncodeValues(values, parameters, count, error); });
}

settings::TelemetryParameter Parameter(const char* name, double offset, double multiplier)
{
    settings::TelemetryParameter p;
    std::string(name).copy(p.name, sizeof p.name - 1);
    p.offset = offset;
    p.multiplier = multiplier;
    return p;
}

// The table the receiver loads from a fresh settings store, loaded twice: the first load uses
// the built-in offsets, the second the ones read back from their stored text.
class StoredTable : public testing::Test {
protected:
    void load()
    {
        context->MainWindowHandle = &window;
        settings::LoadParameters(*context);
    }

    platform::MemoryRegistry store;
    RegistryScope installed{store};
    platform::HeadlessWindow window;
    std::unique_ptr<DecoderContext> context = std::make_unique<DecoderContext>();
};

} // namespace

TEST(ValueFrameText, EachByteIsWrittenLowDigitFirst)
{
    const std::int32_t bytes[] = {160, 210, 105, 0, 255};
    EXPECT_EQ(FrameText(bytes, 3), "0A2D96");
    EXPECT_EQ(FrameText(bytes, 5), "0A2D9600FF");
    const std::int32_t single[] = {0x5A};
    EXPECT_EQ(FrameText(single, 1), "A5");
}

TEST_F(StoredTable, TheWorkedExampleGivesItsFrameOnTheFirstAndLaterRuns)
{
    for (int run = 1; run <= 2; ++run) {
        load();
        ASSERT_EQ(context->NumParameters, 3);
        const auto frame = EncodeValues("23.04332,5.0913,-102.490515", context->parameters, context->NumParameters);
        EXPECT_EQ(frame.error, "") << "run " << run;
        EXPECT_EQ(frame.value, "0A2D96") << "run " << run;
    }
}

TEST_F(StoredTable, EveryByteSurvivesTheRoundTripThroughItsValue)
{
    load();
    for (std::int32_t byte = 0; byte <= 255; ++byte) {
        std::string values;
        for (std::int32_t i = 0; i < 3; ++i) {
            const auto& p = context->parameters[i];
            values += (i ? "," : "") + std::to_string(byte * p.multiplier + p.offset);
        }
        const std::int32_t bytes[] = {byte, byte, byte};
        EXPECT_EQ(EncodeValues(values, context->parameters, 3).value, FrameText(bytes, 3)) << values;
    }
}

TEST(EncodeValues, RoundsToTheNearestByte)
{
    const settings::TelemetryParameter p[] = {Parameter("A", 10.0, 0.5), Parameter("B", 0.0, -1.0)};
    struct Case {
        const char* values;
        const char* frame;
    };
    const Case cases[] = {
        {"10.24,-3.4", "0030"},                        // 0.48 rounds to 0, 3.4 to 3
        {"10.26,-3.6", "1040"},                        // 0.52 rounds to 1, 3.6 to 4
        {"10.25,-0.5", "1010"},                        // halves round away from zero
        {"137.5,-255", "FFFF"}, {"+9.76,0.4", "0000"}, // -0.48 and -0.4 still round to byte 0
    };
    for (const Case& c : cases) {
        const auto frame = EncodeValues(c.values, p, 2);
        EXPECT_EQ(frame.error, "") << c.values;
        EXPECT_EQ(frame.value, c.frame) << c.values;
    }
}

TEST(EncodeValues, RefusesWhatNoFrameCanCarry)
{
    const settings::TelemetryParameter p[] = {Parameter("PA Temp", 72.7329, -0.31056), Parameter("Tiny", 0.0, 1e-300),
                                              Parameter("Flat", 1.0, 0.0)};
    struct Case {
        const char* values;
        std::int32_t count;
        const char* message;
    };
    const Case cases[] = {
        {"73", 1, "needs the byte -0.860059"},  // rounds to -1
        {"-6.65", 1, "needs the byte 255.612"}, // rounds to 256
        {"80", 1, "parameter 1 (PA Temp)"},
        {"1000", 1, "outside 0 to 255"},
        {"23,1", 2, "the value 1 for parameter 2 (Tiny) needs the byte 1E+300"}, // beyond any integer type
        {"23,0,1", 3, "parameter 3 (Flat) has the multiplier 0"},
        {"23,5,1,4", 3, "exactly 3 values (NumParameters), but 4 were given"},
        {"23,5", 3, "exactly 3 values (NumParameters), but 2 were given"},
        {"", 1, "the value \"\" for parameter 1 (PA Temp) is not a number"},
        {"23,,1", 3, "the value \"\" for parameter 2"},
        {"23x", 1, "the value \"23x\" for parameter 1 (PA Temp) is not a number"},
        {"nan", 1, "is not a number"},
        {"inf", 1, "is not a number"},
        {" 23", 1, "is not a number"},
    };
    for (const Case& c : cases) {
        const auto frame = EncodeValues(c.values, p, c.count);
        EXPECT_THAT(frame.error, HasSubstr(c.message)) << c.values;
        EXPECT_EQ(frame.value, "") << c.values;
    }
}

TEST(EncodeValues, NamesAreShownInUtf8)
{
    const settings::TelemetryParameter p[] = {Parameter("Temp \xB0"
                                                        "C",
                                                        0.0, 1.0)};
    EXPECT_THAT(EncodeValues("300", p, 1).error,
                HasSubstr("parameter 1 (Temp \xC2\xB0"
                          "C)"));
}
