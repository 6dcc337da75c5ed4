// korvale-decode's stations: a label given with --label on every line of its station (text and
// JSON), in the alarm hook's environment, the log folder left as given; labels that cannot name
// a folder or a topic level refused before anything is read or written.
#include "decoder_run.h"

#include "support/test_hook.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

using testing::HasSubstr;
using testing::StartsWith;
namespace fs = std::filesystem;

namespace {

class DecodeStations : public DecoderRun {
protected:
    // A recording from korvale-tone of these frames, 6 s before each.
    std::string recording(const std::vector<std::string>& frames) const
    {
        const std::string path = dir.file("station.wav");
        std::vector<std::string> arguments{"--gap", "6s", path};
        arguments.insert(arguments.end(), frames.begin(), frames.end());
        const ProgramResult made = RunProgram(Tone, arguments, environment());
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return path;
    }
};

TEST_F(DecodeStations, OneStationsLabelIsOnEveryLineAndInTheHooksEnvironment)
{
    const std::string path = recording({"0A2D96", "112233"});
    const fs::path recorded = dir.file("hook");
    fs::create_directory(recorded);
    std::vector<std::pair<std::string, std::string>> variables = environment();
    variables.insert(variables.end(),
                     {{"KORVALE_TEST_HOOK_MODE", "print"}, {"KORVALE_TEST_HOOK_DIR", recorded.string()}});
    const ProgramResult text = RunProgram(Decoder,
                                          {"--log-dir", dir.path().string(), "--label", "north", "--keys", "--silence",
                                           "3s", "--on-alarm", TestHookPath(), path},
                                          variables);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_GT(lines.size(), 12u) << text.out << "twelve keys, two frames and the silences";
    for (const std::string& line : lines)
        EXPECT_THAT(line, StartsWith("north: "));
    EXPECT_EQ(Lines(text.out, " 0A2D96 PA Temp=").size(), 1u) << text.out;
    EXPECT_GE(Lines(text.out, " SILENT ").size(), 2u) << text.out;
    EXPECT_EQ(DataRecords(dir.path().string()).size(), 2u) << "the log stays in the folder given";
    EXPECT_EQ(RecordedEnvironment(RecordedRun(recorded, 1))["KORVALE_STATION"], "north");

    const ProgramResult json = decode({"--no-log", "--json", "--label", "south-2", path});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::vector<std::string> objects = Lines(json.out);
    ASSERT_EQ(objects.size(), 2u) << json.out;
    for (const std::string& object : objects)
        EXPECT_THAT(object, StartsWith("{\"station\":\"south-2\",\"type\":\"frame\",")) << object;
}

TEST_F(DecodeStations, LabelsThatCannotNameAStationAreUsageErrorsBeforeAnythingIsWritten)
{
    const std::string path = recording({"0A2D96"});
    const std::string logs = dir.file("logs");
    fs::create_directory(logs);
    const struct {
        std::vector<std::string> arguments;
        const char* error; // a part of the message, naming the value
    } cases[] = {
        {{"--label", "north/south", path}, "the label \"north/south\""},
        {{"--label", "..", path}, "the label \"..\""},
        {{"--label", "", path}, "a station's label must not be empty"},
        {{"--label", "north,", path}, "a station's label must not be empty"},
        {{"--label", "a b", path}, "the label \"a b\""},
        {{"--label", "north,north", path}, "the label \"north\" names two stations"},
        {{"--label", "north", "--label", "north", path}, "the label \"north\" names two stations"},
        {{"--label", "north,south", path}, "2 labels, and the run has 1 station"},
        {{"--label", "north", path, path}, "--label names the stations of one INPUT"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"--log-dir", logs};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramResult run = RunProgram(Decoder, arguments, environment());
        EXPECT_EQ(run.exitCode, 2) << c.error;
        EXPECT_THAT(run.err, HasSubstr(c.error));
        EXPECT_THAT(run.err, HasSubstr("Try 'korvale-decode --help'."));
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(fs::is_empty(logs)) << c.error << ": nothing written";
    }
}

} // namespace
