// The watch's options: limits given (and refused) through the parser, and silence times.
#include "cli/options/watch_options.h"

#include "support/value_or_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;

TEST(WatchOptions, SilenceTimesInMinutesOrWithAUnit)
{
    const struct {
        const char* text;
        std::uint32_t seconds; // 0: refused
    } cases[] = {
        {"10", 600},         {"90s", 90}, {"2h", 7200},   {"1.5h", 5400}, {"0.5", 30}, {"10m", 600},
        {"604800s", 604800}, {"0", 0},    {"604801s", 0}, {"0.5s", 0},    {"", 0},     {"s", 0},
        {"10 m", 0},         {"-5", 0},   {"10x", 0},     {"1e400", 0},   {"inf", 0},  {"10M", 0},
    };
    for (const auto& c : cases) {
        const auto parsed =
            Take<std::uint32_t>([&](std::string& error) { return cli::ParseSilenceTime(c.text, error); });
        EXPECT_EQ(parsed.value, c.seconds) << c.text;
        if (c.seconds == 0) {
            EXPECT_THAT(parsed.error, HasSubstr("not \"" + std::string(c.text) + "\""));
        }
    }
}

TEST(WatchOptions, LimitsAreTakenInTheOrderGivenWithTheirNamesInTheTablesEncoding)
{
    cli::WatchOptions options;
    std::vector<cli::OptionRow> table;
    cli::AddWatchOptions(table, options);
    std::string error;
    const auto operands = cli::ParseArguments({"--limit",
                                               "Temp \xC2\xB0"
                                               "C<60~2",
                                               "--limit=RSSI>-110", "--silence", "90s", "in.wav"},
                                              table, error);
    ASSERT_TRUE(operands) << error;
    ASSERT_EQ(options.limits.size(), 2u);
    EXPECT_EQ(options.limits[0].parameter,
              "Temp \xB0"
              "C");
    EXPECT_EQ(watch::LimitText(options.limits[0]), "<60~2");
    EXPECT_EQ(options.limits[1].parameter, "RSSI");
    EXPECT_EQ(options.silenceSeconds, 90u);

    EXPECT_FALSE(cli::ParseArguments({"--limit", "RSSI"}, table, error));
    EXPECT_THAT(error, HasSubstr("the limit \"RSSI\" is not one: a limit is NAME<NUMBER"));
}
