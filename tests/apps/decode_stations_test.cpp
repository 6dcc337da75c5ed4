// korvale-decode's stations: a label given with --label on every line of its station (text and
// JSON), in the alarm hook's environment, the log folder left as given; each channel of a
// recording a station of its own with --split-channels, its frames, log, watch and hook apart
// from the other's; labels that cannot name a folder or a topic level refused before anything
// is read or written.
#include "decoder_run.h"

#include "support/sound_files.h"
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

    // korvale-tone's samples of these frames, `gap` before each.
    std::vector<std::int16_t> tones(const std::vector<std::string>& frames, const std::string& gap) const
    {
        std::vector<std::string> arguments{"--gap", gap, "-"};
        arguments.insert(arguments.end(), frames.begin(), frames.end());
        const ProgramResult made = RunProgram(Tone, arguments, environment());
        EXPECT_EQ(made.exitCode, 0) << made.err;
        std::vector<std::int16_t> samples(made.out.size() / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(
                static_cast<unsigned char>(made.out[2 * i]) | static_cast<unsigned char>(made.out[2 * i + 1]) << 8));
        return samples;
    }

    // A stereo recording: korvale-tone's Left frames on the left, its Right frames (with a
    // longer gap before each) on the right.
    std::string stereo() const
    {
        const std::vector<std::int16_t> left = tones(Left, "6s"), right = tones(Right, "11s");
        std::vector<std::int16_t> frames(2 * std::max(left.size(), right.size()), 0);
        for (std::size_t i = 0; i < left.size(); ++i)
            frames[2 * i] = left[i];
        for (std::size_t i = 0; i < right.size(); ++i)
            frames[2 * i + 1] = right[i];
        const std::string path = dir.file("stereo.wav");
        EXPECT_TRUE(WriteSoundFile(path, frames, 2, 11025));
        return path;
    }

    const std::vector<std::string> Left = {"0A2D96", "112233", "445566"};
    const std::vector<std::string> Right = {"778899", "AABBCC"};
};

// The frames of the log in `directory`, in order.
std::vector<std::string> LoggedFrames(const std::string& directory)
{
    std::vector<std::string> frames;
    for (const std::string& record : DataRecords(directory))
        frames.push_back(record.substr(record.find(',') + 1, 6));
    return frames;
}

// The frames of the text lines that start with "LABEL: ", in order.
std::vector<std::string> PrintedFrames(const std::string& out, const std::string& label)
{
    std::vector<std::string> frames;
    for (const std::string& line : Lines(out, " PA Temp="))
        if (line.starts_with(label + ": "))
            frames.push_back(line.substr(label.size() + 2 + 25, 6)); // after the label and the time
    return frames;
}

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

TEST_F(DecodeStations, EachChannelIsAStationWithItsOwnFramesLogWatchAndHook)
{
    const std::string path = stereo();
    const std::string logs = dir.file("logs");
    fs::create_directory(logs);
    const fs::path recorded = dir.file("hook");
    fs::create_directory(recorded);
    std::vector<std::pair<std::string, std::string>> variables = environment();
    variables.insert(variables.end(),
                     {{"KORVALE_TEST_HOOK_MODE", "print"}, {"KORVALE_TEST_HOOK_DIR", recorded.string()}});
    const ProgramResult run = RunProgram(Decoder,
                                         {"--log-dir", logs, "--split-channels", "--label", "north,south", "--silence",
                                          "10s", "--on-alarm", TestHookPath(), path},
                                         variables);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.err, "korvale-decode:"), std::vector<std::string>{}) << run.err;
    EXPECT_EQ(PrintedFrames(run.out, "north"), Left) << run.out;
    EXPECT_EQ(PrintedFrames(run.out, "south"), Right) << run.out;
    for (const std::string& line : Lines(run.out))
        EXPECT_TRUE(line.starts_with("north: ") || line.starts_with("south: ")) << line;
    EXPECT_EQ(Lines(run.out, "north: ").size(), 3u) << "no silence on the left: " << run.out;
    EXPECT_GE(Lines(run.out, "south: ").size(), 4u) << "the right's gaps are silences: " << run.out;
    EXPECT_EQ(LoggedFrames(logs + "/north"), Left);
    EXPECT_EQ(LoggedFrames(logs + "/south"), Right);
    EXPECT_EQ(LogFile(logs), "") << "no log of the run's own";
    for (int i = 1; fs::exists(RecordedRun(recorded, i)); ++i)
        EXPECT_EQ(RecordedEnvironment(RecordedRun(recorded, i))["KORVALE_STATION"], "south") << "run " << i;
    EXPECT_TRUE(fs::exists(RecordedRun(recorded, 1)));

    const ProgramResult json = decode({"--no-log", "--json", "--split-channels", path});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(Lines(json.out, "{\"station\":\"ch1\",\"type\":\"frame\",").size(), Left.size()) << json.out;
    EXPECT_EQ(Lines(json.out, "{\"station\":\"ch2\",\"type\":\"frame\",").size(), Right.size()) << json.out;
    EXPECT_EQ(Lines(json.out).size(), Left.size() + Right.size()) << json.out;
}

TEST_F(DecodeStations, AMonoRecordingSplitIsOneStationWithAWarning)
{
    const std::string path = recording({"0A2D96"});
    const ProgramResult run = decode({"--split-channels", "--label", "north", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "korvale-decode: warning: " + path + " has one channel: --split-channels decodes it as one station\n");
    EXPECT_EQ(PrintedFrames(run.out, "north"), std::vector<std::string>{"0A2D96"});
    EXPECT_EQ(LoggedFrames(dir.path().string()), std::vector<std::string>{"0A2D96"}) << "the log folder as given";
}

TEST_F(DecodeStations, LabelsThatCannotNameAStationAreUsageErrorsBeforeAnythingIsWritten)
{
    const std::string path = recording({"0A2D96"});
    const std::string stereoPath = stereo();
    const std::string logs = dir.file("logs");
    fs::create_directory(logs);
    const struct {
        std::vector<std::string> arguments;
        std::string error; // a part of the message, naming the value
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
        {{"--split-channels", "--label", "a,b,c", stereoPath}, "3 labels, and " + stereoPath + " has 2 channels"},
        {{"--split-channels", "--label", "a,b", path}, "2 labels, and " + path + " has 1 channel"},
        {{"--split-channels", "-"}, "--split-channels takes a recording file: \"-\""},
        {{"--split-channels", path, path}, "--split-channels splits the channels of one INPUT, and 2 are given"},
        {{"--split-channels", "--spectrum", dir.file("s.csv"), stereoPath},
         "--spectrum writes the blocks of one station"},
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
