#include "cli/options/desktop_options.h"
#include "support/value_or_error.h"

#include <gtest/gtest.h>

using namespace cli;

namespace {
ValueOrError<DesktopOptions> Parse(std::vector<std::string_view> arguments)
{
    return Take<DesktopOptions>([&](std::string& error) { return ParseDesktopOptions(arguments, error); });
}
} // namespace

TEST(DesktopOptions, NoneGivenMeansNoRecordingsAndTheCurrentDirectory)
{
    const auto r = Parse({});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.value.inputs.empty());
    EXPECT_EQ(r.value.logDirectory, "");
    EXPECT_EQ(r.value.language, std::nullopt);
    EXPECT_FALSE(r.value.help || r.value.version);
}

TEST(DesktopOptions, RecordingsKeepTheirOrderInEveryForm)
{
    const auto r = Parse({"-i", "a.wav", "--input=b.flac", "-ic.aiff", "--input", "-d.wav", "-l", "logs", "-hV"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.value.inputs, (std::vector<std::string>{"a.wav", "b.flac", "c.aiff", "-d.wav"}));
    EXPECT_EQ(r.value.logDirectory, "logs");
    EXPECT_TRUE(r.value.help && r.value.version);
}

TEST(DesktopOptions, TheLanguageIsZhOrEnAndTheLastOneCounts)
{
    EXPECT_EQ(Parse({"--language", "zh"}).value.language, platform::Language::Chinese);
    EXPECT_EQ(Parse({"--language=en"}).value.language, platform::Language::English);
    EXPECT_EQ(Parse({"--language=en", "--language", "zh"}).value.language, platform::Language::Chinese);
}

TEST(DesktopOptions, TheTalkOffGuardIsTheStoredOneUnlessGivenAndTheLastOneCounts)
{
    EXPECT_EQ(Parse({}).value.guard, std::nullopt);
    EXPECT_EQ(Parse({"--guard", "-i", "a.wav"}).value.guard, true);
    EXPECT_EQ(Parse({"--no-guard"}).value.guard, false);
    EXPECT_EQ(Parse({"--no-guard", "--guard"}).value.guard, true);
    EXPECT_EQ(Parse({"--guard", "--no-guard"}).value.guard, false);
    EXPECT_EQ(Parse({"--guard=on"}).error, "option --guard takes no value");
    EXPECT_NE(DesktopUsage().find("  --guard "), std::string::npos);
    EXPECT_NE(DesktopUsage().find("  --no-guard "), std::string::npos);
}

// The device, the threshold and Start: the stored choices unless given.
TEST(DesktopOptions, TheDeviceTheThresholdAndStartAreGivenInEveryForm)
{
    const struct {
        std::vector<std::string_view> arguments;
        std::optional<std::string> device;
        std::optional<std::int32_t> threshold;
        bool start;
    } cases[] = {
        {{}, std::nullopt, std::nullopt, false},
        {{"--device", "USB", "--threshold", "9", "--start"}, "USB", 9, true},
        {{"--device=rec.wav", "--threshold=1"}, "rec.wav", 1, false},
        {{"--threshold", "20", "--device", "a", "--device", "b"}, "b", 20, false},
        {{"--start", "--device", "-i"}, "-i", std::nullopt, true},
    };
    for (const auto& c : cases) {
        const auto r = Parse(c.arguments);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.value.device, c.device);
        EXPECT_EQ(r.value.thresholdFactor, c.threshold);
        EXPECT_EQ(r.value.start, c.start);
    }
    for (const char* option : {"  --device NAME ", "  --threshold N ", "  --start "})
        EXPECT_NE(DesktopUsage().find(option), std::string::npos) << option;
}

TEST(DesktopOptions, UsageErrors)
{
    const struct {
        std::vector<std::string_view> arguments;
        const char* error;
    } cases[] = {
        {{"recording.wav"}, "unexpected argument \"recording.wav\" (recordings are given with --input)"},
        {{"--", "-i"}, "unexpected argument \"-i\" (recordings are given with --input)"},
        {{"-"}, "unexpected argument \"-\" (recordings are given with --input)"},
        {{"--input="}, "option --input: the input file name must not be empty"},
        {{"-l", ""}, "option -l: the log directory must not be empty"},
        {{"-i"}, "option -i needs a value"},
        {{"--version=1"}, "option --version takes no value"},
        {{"--bogus", "x.wav"}, "unknown option --bogus"},
        {{"--language", "zh_CN"}, "option --language: the language must be \"zh\" or \"en\", not \"zh_CN\""},
        {{"--language="}, "option --language: the language must be \"zh\" or \"en\", not \"\""},
        {{"--language"}, "option --language needs a value"},
        {{"--threshold", "0"},
         "option --threshold: the threshold factor must be a whole number from 1 to 20, not \"0\""},
        {{"--threshold", "21"},
         "option --threshold: the threshold factor must be a whole number from 1 to 20, not \"21\""},
        {{"--threshold", "9x"},
         "option --threshold: the threshold factor must be a whole number from 1 to 20, not \"9x\""},
        {{"--threshold=", "9"},
         "option --threshold: the threshold factor must be a whole number from 1 to 20, not \"\""},
        {{"--threshold"}, "option --threshold needs a value"},
        {{"--device="}, "option --device: the device name must not be empty"},
        {{"--device"}, "option --device needs a value"},
        {{"--start=yes"}, "option --start takes no value"},
        {{"--mqtt", "mqtts://b", "--mqtt-topic", "x/+"},
         "option --mqtt-topic: the MQTT topic prefix \"x/+\" must not hold the wildcards + and #"},
        {{"--mqtt-user", "u"}, "the --mqtt-... options need --mqtt URL"},
        {{"--limit", "PA Temp"},
         "option --limit: the limit \"PA Temp\" is not one: a limit is NAME<NUMBER, NAME>NUMBER or NAME=LOW..HIGH, "
         "with ~DEADBAND after it if wanted"},
        {{"--silence", "0s"},
         "option --silence: the silence time must be whole seconds from 1 s to 7 days, as minutes or with s, m or h "
         "(\"10\", \"90s\", \"2h\"), not \"0s\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.arguments).error, c.error);
    EXPECT_EQ(Parse({"--on-alarm", "/nonexistent/notify"}).error.rfind("--on-alarm: ", 0), 0u);
}

TEST(DesktopOptions, TheWatchsOptionsAreThoseOfTheDecoder)
{
    const auto parsed = Parse({"--limit", "PA Temp<60~2", "--limit=RSSI>-110", "--silence", "90s"});
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.value.watch.limits.size(), 2u);
    EXPECT_EQ(parsed.value.watch.limits[0].parameter, "PA Temp");
    EXPECT_EQ(parsed.value.watch.silenceSeconds, 90u);
    EXPECT_NE(DesktopUsage().find("  --limit LIMIT "), std::string::npos);
}

TEST(DesktopOptions, PublishToTheBrokerOfTheUrlWithTheSharedMqttOptions)
{
    const auto parsed = Parse({"--mqtt", "mqtts://broker:8884", "--mqtt-topic", "site", "--mqtt-user", "station"});
    EXPECT_NE(DesktopUsage().find("  --mqtt URL "), std::string::npos);
    if (const std::string_view missing = platform::MissingBrokerClient(); !missing.empty()) {
        EXPECT_EQ(parsed.error, "--mqtt is refused: " + std::string(missing)); // a build without a client
        return;
    }
    ASSERT_EQ(parsed.error, "");
    const DesktopOptions& o = parsed.value;
    ASSERT_TRUE(o.mqtt.broker);
    EXPECT_EQ(platform::BrokerName(*o.mqtt.broker), "broker:8884");
    EXPECT_TRUE(o.mqtt.broker->tls);
    EXPECT_EQ(o.mqtt.topicPrefix, "site");
    EXPECT_EQ(o.mqtt.user, "station");
    EXPECT_FALSE(Parse({}).value.mqtt.broker);
}
