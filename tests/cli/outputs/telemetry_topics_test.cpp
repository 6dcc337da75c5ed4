#include "cli/outputs/telemetry_topics.h"

#include "cli/outputs/event_output.h"

#include <gtest/gtest.h>

namespace {

TEST(TopicLevels, AreTheNameInUtf8WithWhatWouldBreakATopicReplaced)
{
    const std::pair<std::string, std::string> cases[] = {
        {"PA Temp", "PA Temp"},
        {"Temp/Inside", "Temp_Inside"},
        {"a+b#c", "a_b_c"},
        {std::string("nul\0byte", 8), "nul_byte"},
        {"tab\there\x7F", "tab_here_"},
        {"\xB0"
         "C \x80",
         "\xC2\xB0"
         "C \xE2\x82\xAC"}, // degree sign and euro sign
        {"\x81\x8D", "__"}, // Windows-1252's unassigned bytes are C1 controls
        {"$SYS", "$SYS"},   // harmless below the prefix
    };
    for (const auto& [name, level] : cases)
        EXPECT_EQ(cli::TopicLevel(name, 2), level) << name;
    EXPECT_EQ(cli::TopicLevel("", 4), "4") << "an empty name is the parameter's number";
    EXPECT_EQ(cli::DefaultTopicPrefix("rx-site.local"), "korvale/rx-site.local");
    EXPECT_EQ(cli::DefaultTopicPrefix("odd/host#"), "korvale/odd_host_");
}

TEST(FrameMessages, AreTheJsonObjectThenEachValueInUseRetained)
{
    cli::FrameReport frame;
    frame.utc = {2026, 12, 2, 22, 9, 12, 41, 781};
    frame.frameText = "0A2D";
    frame.parameterCount = 2;
    frame.bytes = {10, 45, 0, 0, 0};
    frame.values = {21.5, -0.25, 0, 0, 0};
    frame.names = {"Temp", "", "unused", "", ""};
    frame.units = {"\xB0"
                   "C",
                   "V", "", "", ""};
    const std::vector<platform::BrokerMessage> messages = cli::FrameMessages(frame, "site");
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].topic, "site/frame");
    EXPECT_EQ(messages[0].payload, cli::FormatFrameLine(frame, true)) << "the object korvale-decode --json prints";
    EXPECT_FALSE(messages[0].retain);
    EXPECT_EQ(messages[1].topic, "site/Temp");
    EXPECT_EQ(messages[1].payload, "21.5");
    EXPECT_TRUE(messages[1].retain);
    EXPECT_EQ(messages[2].topic, "site/2");
    EXPECT_EQ(messages[2].payload, "-0.25");
    EXPECT_TRUE(messages[2].retain);
}

TEST(StatusMessages, AreRetained)
{
    EXPECT_EQ(cli::StatusMessage("site", true).topic, "site/status");
    EXPECT_EQ(cli::StatusMessage("site", true).payload, "online");
    EXPECT_EQ(cli::StatusMessage("site", false).payload, "offline");
    EXPECT_TRUE(cli::StatusMessage("site", false).retain);
}

TEST(LastFrameMessages, AreTheFramesUtcTimeRetained)
{
    cli::FrameReport frame;
    frame.utc = {2026, 12, 2, 22, 9, 12, 41, 781};
    const platform::BrokerMessage message = cli::LastFrameMessage(frame, "site");
    EXPECT_EQ(message.topic, "site/last_frame");
    EXPECT_EQ(message.payload, "2026-12-22T09:12:41.781Z");
    EXPECT_TRUE(message.retain);
}

// Each event's object on PREFIX/events as it is printed, then the retained state it sets.
TEST(WatchMessages, AreTheEventsObjectThenTheStateItChangesRetained)
{
    struct Case {
        watch::EventKind kind;
        const char* stateTopic;
        const char* state;
    };
    const Case cases[] = {
        {watch::EventKind::Alarm, "site/alarm/Temp_In\xC2\xB0", "ON"},
        {watch::EventKind::Clear, "site/alarm/Temp_In\xC2\xB0", "OFF"},
        {watch::EventKind::Silent, "site/silent", "ON"},
        {watch::EventKind::Heard, "site/silent", "OFF"},
    };
    for (const Case& c : cases) {
        watch::Event event;
        event.kind = c.kind;
        event.utc = {2026, 6, 1, 1, 10, 2, 11, 320};
        if (c.kind == watch::EventKind::Alarm || c.kind == watch::EventKind::Clear) {
            event.parameter = "Temp/In\xB0";
            event.value = 65;
            event.unit = "V";
            event.limit = "<60";
        }
        const std::vector<platform::BrokerMessage> messages = cli::EventMessages(event, "site");
        const std::string name(watch::EventName(c.kind));
        ASSERT_EQ(messages.size(), 2u) << name;
        EXPECT_EQ(messages[0].topic, "site/events") << name;
        EXPECT_EQ(messages[0].payload, cli::FormatEventLine(event, true)) << name;
        EXPECT_FALSE(messages[0].retain) << name;
        EXPECT_EQ(messages[1].topic, c.stateTopic) << name;
        EXPECT_EQ(messages[1].payload, c.state) << name;
        EXPECT_TRUE(messages[1].retain) << name;
    }
}

TEST(WatchMessages, AtTheStartEveryLimitIsOffAndSoIsSilenceWhenItIsWatched)
{
    std::string error;
    watch::WatchRules rules{{*watch::ParseLimit("PA Temp<60", error), *watch::ParseLimit("RSSI>-110", error)}, 0};
    using Message = platform::BrokerMessage;
    EXPECT_EQ(cli::WatchStartMessages(rules, "site"),
              (std::vector<Message>{{"site/alarm/PA Temp", "OFF", true}, {"site/alarm/RSSI", "OFF", true}}));
    rules.silenceSeconds = 600;
    EXPECT_EQ(cli::WatchStartMessages(rules, "site").back(), (Message{"site/silent", "OFF", true}));
    EXPECT_EQ(cli::WatchStartMessages({{}, 600}, "site"), (std::vector<Message>{{"site/silent", "OFF", true}}));
    EXPECT_TRUE(cli::WatchStartMessages({}, "site").empty());
}

} // namespace
