#include "cli/outputs/frame_output.h"

#include <gtest/gtest.h>

#include <limits>

using namespace cli;

namespace {

FrameReport WorkedExample()
{
    FrameReport frame;
    frame.utc = {2005, 3, 1, 14, 9, 31, 2, 250};
    frame.frameText = "0A2D96";
    frame.parameterCount = 3;
    frame.bytes = {160, 210, 105, 0, 0};
    frame.values = {23.04332, 5.0913, -102.490515, 0, 0};
    frame.names = {"PA Temp", "PA Power", "RSSI", "Parameter 4", "Parameter 5"};
    frame.units = {"\xB0"
                   "C",
                   "W", "dBm", "Units 4", "Units 5"};
    return frame;
}

} // namespace

TEST(FrameOutput, TextLineShowsTheValuesAsTheWindowDoes)
{
    EXPECT_EQ(FormatFrameLine(WorkedExample(), false),
              "2005-03-14T09:31:02.250Z 0A2D96 PA Temp=23.04 \xC2\xB0"
              "C, PA Power=5.091 W, RSSI=-102.5 dBm");
    EXPECT_EQ(FormatKeyLine({'#', 4294967295u, std::nullopt}, false), "key # at tick 4294967295");
}

TEST(FrameOutput, JsonCarriesFullPrecisionAndUtf8)
{
    EXPECT_EQ(FormatFrameLine(WorkedExample(), true),
              "{\"type\":\"frame\",\"utc\":\"2005-03-14T09:31:02.250Z\",\"frame\":\"0A2D96\",\"bytes\":[160,210,105],"
              "\"values\":[23.04332,5.0913,-102.490515],\"names\":[\"PA Temp\",\"PA Power\",\"RSSI\"],"
              "\"units\":[\"\xC2\xB0"
              "C\",\"W\",\"dBm\"]}");
    EXPECT_EQ(FormatKeyLine({'5', 12, std::nullopt}, true), "{\"type\":\"key\",\"key\":\"5\",\"tick\":12}");
}

// Levels and twist to a tenth of a dB, the twist always signed, the SNR to a whole dB; JSON has
// the same rounded numbers. Rounding is half away from zero, and what rounds to zero is 0.
TEST(FrameOutput, KeyLinesCarryTheFiguresRoundedAsTheyAreShown)
{
    struct Case {
        KeyFigures figures;
        const char* text;
        const char* json;
    };
    const Case cases[] = {
        {{-18.24, -16.86, 1.38, 23.5},
         "low -18.2 dBFS high -16.9 dBFS twist +1.4 dB snr 24 dB",
         "\"low\":-18.2,\"high\":-16.9,\"twist\":1.4,\"snr\":24"},
        {{-6.05, -9.95, -3.9, 7.49},
         "low -6.1 dBFS high -10.0 dBFS twist -3.9 dB snr 7 dB",
         "\"low\":-6.1,\"high\":-10,\"twist\":-3.9,\"snr\":7"},
        {{-0.04, -0.02, -0.04, -0.4},
         "low 0.0 dBFS high 0.0 dBFS twist +0.0 dB snr 0 dB",
         "\"low\":0,\"high\":0,\"twist\":0,\"snr\":0"},
        {{-45.0, -44.96, 0.04, -2.5},
         "low -45.0 dBFS high -45.0 dBFS twist +0.0 dB snr -3 dB",
         "\"low\":-45,\"high\":-45,\"twist\":0,\"snr\":-3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatKeyLine({'D', 77, c.figures}, false), std::string("key D at tick 77 ") + c.text);
        EXPECT_EQ(FormatKeyLine({'D', 77, c.figures}, true),
                  std::string("{\"type\":\"key\",\"key\":\"D\",\"tick\":77,") + c.json + "}");
    }
}

TEST(FrameOutput, JsonStringsAreEscaped)
{
    EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
    FrameReport frame = WorkedExample();
    frame.parameterCount = 1;
    frame.values[0] = std::numeric_limits<double>::infinity();
    EXPECT_NE(FormatFrameLine(frame, true).find("\"values\":[null]"), std::string::npos);
}

TEST(FrameOutput, ControlCharactersInNamesAndUnitsCannotReachTheTerminal)
{
    FrameReport frame = WorkedExample();
    frame.parameterCount = 2;
    frame.names[0] = "PA\x1B[2JTemp\x7F"; // an escape sequence that would clear the screen
    frame.units[0] = "\xB0"
                     "C\x9D\x81";       // bytes that become C1 controls
    frame.names[1] = "Line\nTwo\t\x80"; // the euro sign stays
    const std::string text = FormatFrameLine(frame, false);
    EXPECT_EQ(text,
              "2005-03-14T09:31:02.250Z 0A2D96 PA\\x1b[2JTemp\\x7f=23.04 \xC2\xB0"
              "C\\x9d\\x81, "
              "Line\\x0aTwo\\x09\xE2\x82\xAC=5.091 W");
    const std::string json = FormatFrameLine(frame, true);
    EXPECT_NE(json.find("\"names\":[\"PA\\u001b[2JTemp\\u007f\",\"Line\\u000aTwo\\u0009\xE2\x82\xAC\"]"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"units\":[\"\xC2\xB0"
                        "C\\u009d\\u0081\",\"W\"]"),
              std::string::npos)
        << json;
}
