// Options kept in a config file: its lines as the arguments they stand for, applied where
// --config stands, and every refusal naming the file and the line.
#include "cli/options/config_file.h"
#include "cli/options/decode_options.h"
#include "cli/options/desktop_options.h"

#include "support/scratch_directory.h"
#include "support/value_or_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using testing::HasSubstr;

namespace {

ValueOrError<cli::DecodeOptions> Decode(const std::vector<std::string>& arguments)
{
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return Take<cli::DecodeOptions>([&](std::string& error) { return cli::ParseDecodeOptions(views, error); });
}

class ConfigFile : public testing::Test {
protected:
    std::string write(const std::string& text, const std::string& name = "korvale-decode.conf") const
    {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    ScratchDirectory dir;
};

} // namespace

TEST(ConfigLine, IsTheArgumentItStandsFor)
{
    const struct {
        const char* line;
        const char* argument; // nullptr: refused
    } cases[] = {
        {"log-dir = /var/lib/korvale", "--log-dir=/var/lib/korvale"},
        {"no-log", "--no-log"},
        {"  threshold=9  \r", "--threshold=9"},
        {"limit = PA Power=4..6 # the PA's range", "--limit=PA Power=4..6"},
        {"log-dir =", "--log-dir="},
        {"", ""},
        {"   # a comment", ""},
        {"--no-log", nullptr},
        {"log dir = x", nullptr},
        {"= 5", nullptr},
        {"config = other.conf", nullptr},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::optional<std::string> argument = cli::ConfigLineArgument(c.line, error);
        if (c.argument == nullptr) {
            EXPECT_FALSE(argument) << c.line;
            EXPECT_FALSE(error.empty()) << c.line;
        } else {
            EXPECT_EQ(argument.value_or("(refused: " + error + ")"), c.argument) << c.line;
        }
    }
}

TEST_F(ConfigFile, ItsOptionsApplyWhereConfigStandsAndRepeatableOnesRepeat)
{
    const std::string path = write("# the station\ninput = alsa:default\nthreshold = 5\nlimit = PA Temp<60\n"
                                   "limit = RSSI>-110\nno-log");
    const auto after = Decode({"--config", path, "-t", "9", "--limit", "PA Power=4..6"});
    ASSERT_EQ(after.error, "");
    EXPECT_EQ(after.value.inputKind, cli::InputKind::Alsa);
    EXPECT_EQ(after.value.input, "default");
    EXPECT_EQ(after.value.threshold, 9) << "the command line after it overrides";
    EXPECT_TRUE(after.value.noLog);
    EXPECT_EQ(after.value.watch.limits.size(), 3u);
    EXPECT_EQ(Decode({"-t", "9", "--config=" + path}).value.threshold, 5) << "the file overrides what comes before";
    EXPECT_THAT(Decode({"--config", path, "rec.wav"}).error,
                HasSubstr("the live device \"alsa:default\" cannot be one of several INPUTs"));

    const std::string desktopPath = write("guard\nlog-dir = /var/lib/korvale\n", "korvale.conf");
    const std::vector<std::string_view> desktop{"--config", desktopPath};
    std::string error;
    const std::optional<cli::DesktopOptions> window = cli::ParseDesktopOptions(desktop, error);
    ASSERT_TRUE(window) << error;
    EXPECT_TRUE(window->guard);
    EXPECT_EQ(window->logDirectory, "/var/lib/korvale");
}

TEST_F(ConfigFile, EveryRefusalNamesTheFileAndTheLine)
{
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"no-log\nbogus = 1\n", ":2: unknown option --bogus"},
        {"threshold = abc", ":1: option --threshold: the threshold factor must be a whole number from 1 to 20"},
        {"no-log = yes", ":1: option --no-log takes no value"},
        {"\n\n-t 9", ":3: \"-t 9\" is not an option"},
        {"config = " + std::string("other.conf"), ":1: a config file cannot name another"},
        {std::string(5000, 'x'), ":1: the line is longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        const std::string path = write(c.text);
        const auto parsed = Decode({"--config", path, "rec.wav"});
        EXPECT_EQ(parsed.error.rfind("option --config: " + path + c.error, 0), 0u) << parsed.error;
    }
    EXPECT_THAT(Decode({"--config", dir.file("missing.conf"), "rec.wav"}).error,
                HasSubstr("cannot read " + dir.file("missing.conf") + ": "));
    EXPECT_THAT(Decode({"--config", dir.path().string(), "rec.wav"}).error,
                HasSubstr("cannot read " + dir.path().string() + ": "));
}
