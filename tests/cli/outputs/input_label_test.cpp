// The input's name on the lines of a run of several inputs, and none on a run of one.
#include "cli/outputs/input_label.h"

#include "cli/outputs/frame_output.h"

#include <gtest/gtest.h>

namespace {

TEST(InputLabel, TextLinesStartWithTheInputAndJsonObjectsNameItFirst)
{
    const std::string key = cli::FormatKeyLine({'5', 123, {}}, true);
    const struct {
        std::string line;
        std::string label;
        bool json;
        std::string labelled;
    } cases[] = {
        {"2026-06-01T10:00:00.000Z 0A2D96 PA Temp=23.04", "site/a.wav", false,
         "site/a.wav: 2026-06-01T10:00:00.000Z 0A2D96 PA Temp=23.04"},
        {key, "a.wav", true, R"({"input":"a.wav","type":"key","key":"5","tick":123})"},
        {key, "odd \"name\".wav", true, R"({"input":"odd \"name\".wav","type":"key","key":"5","tick":123})"},
        {key, "", true, key},
        {"key 5 at tick 123", "", false, "key 5 at tick 123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::LabelledLine(c.line, c.label, cli::LabelOf::Input, c.json), c.labelled);
    EXPECT_EQ(cli::LabelledLine(key, "north", cli::LabelOf::Station, true),
              R"({"station":"north","type":"key","key":"5","tick":123})");
    EXPECT_EQ(cli::LabelledLine("key 5 at tick 123", "north", cli::LabelOf::Station, false),
              "north: key 5 at tick 123");
}

} // namespace
