#include "cli/options/tone_options.h"
#include "cli/tone/value_encoding.h"
#include "support/value_or_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace cli;
using testing::HasSubstr;

namespace {
ValueOrError<ToneCommand> Parse(std::vector<std::string_view> arguments)
{
    return Take<ToneCommand>([&](std::string& error) { return ParseToneOptions(arguments, error); });
}

settings::TelemetryParameter Parameter(double offset, double multiplier)
{
    settings::TelemetryParameter p;
    p.offset = offset;
    p.multiplier = multiplier;
    return p;
}
} // namespace

TEST(ToneCommandLine, DefaultsAreTheGeneratorsOwn)
{
    const auto r = Parse({"out.wav", "0A2D96", "ff"});
    ASSERT_EQ(r.error, "");
    const tonegen::ToneOptions defaults;
    const tonegen::ToneOptions& t = r.value.tone;
    EXPECT_EQ(t.sampleRate, 11025);
    EXPECT_EQ(t.toneMs, defaults.toneMs);
    EXPECT_EQ(t.pauseMs, defaults.pauseMs);
    EXPECT_EQ(t.frameGapMs, defaults.frameGapMs);
    EXPECT_GT(t.frameGapMs, 5000);
    EXPECT_EQ(t.levelDbfs, defaults.levelDbfs);
    EXPECT_EQ(t.addNoise, 0);
    EXPECT_EQ(t.twistDb, 0.0);
    EXPECT_EQ(t.frequencyOffsetHz, 0.0);
    EXPECT_EQ(t.seed, defaults.seed);
    EXPECT_EQ(r.value.output, "out.wav");
    EXPECT_EQ(r.value.frames, (std::vector<std::string>{"0A2D96", "ff"}));
    EXPECT_TRUE(r.value.valueLists.empty());
    EXPECT_FALSE(r.value.verbose || r.value.help || r.value.version);
    EXPECT_EQ(JoinFrames(r.value.frames), "0A2D96 ff");
}

TEST(ToneCommandLine, EveryOptionReachesTheGenerator)
{
    const auto r = Parse({"-r8000", "-c",      "2",          "--tone=60", "--pause",  "40",         "--gap",
                          "7500",   "--level", "-12.5",      "--snr",     "15",       "--twist=-3", "--offset",
                          "-20.5",  "--seed",  "4294967295", "-v",        "OUT.FLAC", "00"});
    ASSERT_EQ(r.error, "");
    const tonegen::ToneOptions& t = r.value.tone;
    EXPECT_EQ(t.sampleRate, 8000);
    EXPECT_EQ(t.toneMs, 60);
    EXPECT_EQ(t.pauseMs, 40);
    EXPECT_EQ(t.frameGapMs, 7500);
    EXPECT_EQ(t.levelDbfs, -12.5);
    EXPECT_EQ(t.addNoise, 1);
    EXPECT_EQ(t.snrDb, 15.0);
    EXPECT_EQ(t.twistDb, -3.0);
    EXPECT_EQ(t.frequencyOffsetHz, -20.5);
    EXPECT_EQ(t.seed, 4294967295u);
    EXPECT_EQ(r.value.channels, 2u);
    EXPECT_TRUE(r.value.verbose);
}

TEST(ToneCommandLine, TheGapInMillisecondsOrSeconds)
{
    const std::pair<const char*, std::int32_t> cases[] = {
        {"6000", 6000}, {"0", 0}, {"250ms", 250}, {"6s", 6000}, {"6.5s", 6500}, {"0.0015s", 2}, {"3600s", 3600000},
    };
    for (const auto& [text, ms] : cases) {
        const auto r = Parse({"--gap", text, "o.wav", "00"});
        EXPECT_EQ(r.error, "") << text;
        EXPECT_EQ(r.value.tone.frameGapMs, ms) << text;
    }
}

TEST(ToneCommandLine, ValuesListsReplaceFrames)
{
    const auto r = Parse({"--values", "23.04,5.091,-102.5", "--values=1,2,3", "--values", "-1,-2,-3", "o.wav"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.value.valueLists, (std::vector<std::string>{"23.04,5.091,-102.5", "1,2,3", "-1,-2,-3"}));
    EXPECT_TRUE(r.value.frames.empty());
}

TEST(ToneCommandLine, HelpAndVersionNeedNoOperands)
{
    EXPECT_TRUE(Parse({"-h"}).value.help);
    EXPECT_TRUE(Parse({"--help"}).value.help);
    EXPECT_TRUE(Parse({"-V"}).value.version);
    EXPECT_EQ(Parse({"--version"}).error, "");
}

TEST(ToneCommandLine, UsageErrorsSayWhatIsWrong)
{
    struct Case {
        std::vector<std::string_view> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"--bogus", "o.wav", "00"}, "--bogus"},
        {{}, "no OUTPUT given"},
        {{"o.wav"}, "no FRAME given"},
        {{"o.wav", "0G"}, "the frame \"0G\" holds \"G\", which is not a hexadecimal digit"},
        {{"o.wav", "0A2"}, "the frame \"0A2\" has an odd number of digits (3)"},
        {{"o.wav", "00", "0A 2D"}, "the frame \"0A 2D\" holds \" \""},
        {{"o.wav", ""}, "a frame is empty"},
        {{"--values", "1,2,3", "o.wav", "00"}, "give FRAME operands or --values, not both"},
        {{"o.mp3", "00"}, "the output \"o.mp3\" has the unknown extension \".mp3\""},
        {{"output", "00"}, "the output \"output\" has no extension"},
        {{"-r", "3999", "o.wav", "00"}, "the rate must be a whole number from 4000 to 768000, not \"3999\""},
        {{"-r", "11025.5", "o.wav", "00"}, "the rate"},
        {{"--channels", "0", "o.wav", "00"}, "the number of channels must be a whole number from 1 to 8, not \"0\""},
        {{"-c", "9", "o.wav", "00"}, "the number of channels must be a whole number from 1 to 8, not \"9\""},
        {{"--tone", "0", "o.wav", "00"}, "the tone length in milliseconds"},
        {{"--pause", "-1", "o.wav", "00"}, "the pause length"},
        {{"--gap", "5x", "o.wav", "00"}, "the gap must be"},
        {{"--gap", "-1s", "o.wav", "00"}, "the gap must be"},
        {{"--gap", "3601s", "o.wav", "00"}, "the gap must be"},
        {{"--level", "1", "o.wav", "00"}, "the level in dBFS must be a number from -120 to 0, not \"1\""},
        {{"--snr", "loud", "o.wav", "00"}, "the signal-to-noise ratio"},
        {{"--twist", "41", "o.wav", "00"}, "the twist"},
        {{"--offset", "x", "o.wav", "00"}, "the frequency offset must be a number of hertz, not \"x\""},
        {{"--offset", "4000", "o.wav", "00"}, "must lie above 0 and below half the rate (5512.5 Hz)"},
        {{"--offset", "-697", "o.wav", "00"}, "must lie above 0"},
        {{"--seed", "4294967296", "o.wav", "00"}, "the seed"},
        {{"--rate"}, "--rate"},
    };
    for (const Case& c : cases) {
        const auto r = Parse(c.arguments);
        EXPECT_THAT(r.error, HasSubstr(c.message)) << (c.arguments.empty() ? "" : c.arguments[0]);
    }
}

TEST(ToneCommandLine, ValueListsBecomeFramesInOrder)
{
    const settings::TelemetryParameter p[] = {Parameter(0.0, 1.0), Parameter(-10.0, 0.5)};
    ToneCommand command;
    command.valueLists = {"1,-10", "255,117.5", "16,0"};
    std::string error;
    EXPECT_TRUE(EncodeValueLists(command, p, 2, error)) << error;
    EXPECT_EQ(command.frames, (std::vector<std::string>{"1000", "FFFF", "0141"}));

    command.frames.clear();
    command.valueLists = {"1,-10", "256,0"};
    EXPECT_FALSE(EncodeValueLists(command, p, 2, error));
    EXPECT_THAT(error, HasSubstr("--values \"256,0\": the value 256 for parameter 1"));
}

TEST(ToneCommandLine, StandardOutputAndFormats)
{
    const struct {
        std::vector<std::string_view> arguments;
        std::string format;
        std::string error; // a piece of it; empty: accepted
    } cases[] = {
        {{"-", "00"}, "", ""},
        {{"--format", "wav", "-", "00"}, "wav", ""},
        {{"-f", "Au", "no-extension", "00"}, "Au", ""},
        {{"-f", "flac", "named.mp3", "00"}, "flac", ""},
        {{"no-extension", "00"}, "", "the output \"no-extension\" has no extension"},
        {{"-f", "mp3", "-", "00"}, "mp3", "the format \"mp3\" is not one of: wav, flac, ogg, aiff, aif, au, raw"},
    };
    for (const auto& c : cases) {
        const auto r = Parse(c.arguments);
        if (c.error.empty()) {
            EXPECT_EQ(r.error, "") << c.arguments[0];
            EXPECT_EQ(r.value.format, c.format);
        } else {
            EXPECT_THAT(r.error, HasSubstr(c.error));
        }
    }
}
