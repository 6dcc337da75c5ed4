// korvale-decode with several recordings in one run: each in turn or N at once (-j), the lines
// of each named with its input in text and JSON and given in the inputs' order, one log with
// every input's records whole and in order, an input that cannot be read among the others, and
// the options a run of several inputs refuses.
#include "decoder_run.h"

#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

using testing::HasSubstr;
using testing::StartsWith;
namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// A recording and the frames korvale-tone put in it.
struct Recording {
    std::string path;
    std::vector<std::string> frames;
};

// What a run printed or logged for one input, in order: the input's name and the frame.
struct FrameOf {
    std::string input;
    std::string frame;
    bool operator==(const FrameOf&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FrameOf& f) { return out << f.input << " " << f.frame; }

class DecodeInputs : public DecoderRun {
protected:
    // Made by korvale-tone, its modification time `made` plus the length of its audio, so that
    // --start-time file starts its timeline at `made`.
    Recording record(const std::string& name, const std::vector<std::string>& frames,
                     sys_seconds made = sys_days{year{2026} / June / 1} + hours(10)) const
    {
        Recording recording{dir.file(name), frames};
        std::vector<std::string> arguments{"--gap", "6s", recording.path};
        arguments.insert(arguments.end(), frames.begin(), frames.end());
        const ProgramResult madeBy = RunProgram(Tone, arguments, environment());
        EXPECT_EQ(madeBy.exitCode, 0) << madeBy.err;
        const auto seconds = static_cast<std::int64_t>(fs::file_size(recording.path) / 2 / 11025);
        const auto finished = made + std::chrono::seconds(seconds);
        fs::last_write_time(recording.path,
                            time_point_cast<fs::file_time_type::duration>(file_clock::from_sys(finished)));
        return recording;
    }

    // A first recording longer than the others, so that the others finish first when decoded at once.
    std::vector<Recording> recordings() const
    {
        return {record("long.wav", {"0A1D96", "D92D76", "B82DB5", "0A2D96", "112233", "445566"}),
                record("b.wav", {"D92D76"}, sys_days{year{2026} / June / 1} + hours(11)),
                record("c.wav", {"B82DB5", "0A2D96"}, sys_days{year{2026} / June / 1} + hours(12)),
                record("d.wav", {"112233"}, sys_days{year{2026} / June / 1} + hours(13)),
                record("e.wav", {"445566"}, sys_days{year{2026} / June / 1} + hours(14))};
    }

    ProgramResult decodeIn(const std::string& logs, std::vector<std::string> arguments,
                           const std::vector<Recording>& inputs) const
    {
        fs::create_directories(logs);
        arguments.insert(arguments.begin(), {"--log-dir", logs});
        for (const Recording& input : inputs)
            arguments.push_back(input.path);
        return RunProgram(Decoder, arguments, environment());
    }
};

// Every input's frames, as a run of them in order should print and log them.
std::vector<FrameOf> Expected(const std::vector<Recording>& inputs)
{
    std::vector<FrameOf> frames;
    for (const Recording& input : inputs)
        for (const std::string& frame : input.frames)
            frames.push_back({input.path, frame});
    return frames;
}

// The frame lines of text output: "INPUT: TIME FRAME name=value…".
std::vector<FrameOf> PrintedFrames(const std::string& out)
{
    std::vector<FrameOf> frames;
    for (const std::string& line : Lines(out, ", PA Power=")) {
        const std::size_t label = line.find(": ");
        const std::size_t frame = line.find(' ', label + 2) + 1;
        frames.push_back({line.substr(0, label), line.substr(frame, line.find(' ', frame) - frame)});
    }
    return frames;
}

// The log's records in order, each run of Open to Close one input's (named by the order given).
std::vector<FrameOf> LoggedFrames(const std::string& log, const std::vector<Recording>& inputs)
{
    std::vector<FrameOf> frames;
    std::vector<std::string> kinds;
    std::size_t input = 0;
    for (const std::string& line : Lines(ReadFileText(log))) {
        const std::string kind = line.substr(39, line.find_first_of(" ,", 39) - 39);
        kinds.push_back(kind);
        if (kind == "Data" && input < inputs.size())
            frames.push_back({inputs[input].path, line.substr(47, line.find(',', 47) - 47)});
        input += kind == "Close" ? 1 : 0;
    }
    std::vector<std::string> expected;
    for (const Recording& recording : inputs) {
        expected.insert(expected.end(), {"Open", "Start"});
        expected.insert(expected.end(), recording.frames.size(), "Data");
        expected.insert(expected.end(), {"Stop", "Close"});
    }
    EXPECT_EQ(kinds, expected) << "each input's records whole, one input after another";
    return frames;
}

} // namespace

TEST_F(DecodeInputs, PrintsEachInputsLinesInTheInputsOrderNamedInTextAndJson)
{
    const std::vector<Recording> inputs = recordings();
    for (const std::vector<std::string>& jobs : {std::vector<std::string>{}, {"-j3"}}) {
        SCOPED_TRACE(jobs.empty() ? "in turn" : jobs[0]);
        std::vector<std::string> options = jobs;
        options.insert(options.end(), {"--keys", "--limit", "PA Temp<20"});
        const ProgramResult text = decodeIn(dir.file("text"), options, inputs);
        ASSERT_EQ(text.exitCode, 0) << text.err;
        EXPECT_EQ(PrintedFrames(text.out), Expected(inputs));
        std::size_t input = 0, keys = 0, alarms = 0;
        for (const std::string& line : Lines(text.out)) {
            while (input < inputs.size() && !line.starts_with(inputs[input].path + ": "))
                ++input;
            ASSERT_LT(input, inputs.size()) << "every line names its input, in the inputs' order: " << line;
            keys += line.find(": key ") != std::string::npos ? 1 : 0;
            alarms += line.find(" ALARM PA Temp=") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(keys, 2 * 3 * Expected(inputs).size());
        EXPECT_EQ(alarms, inputs.size()) << "the watch of each input raises its own alarm";

        options.push_back("--json");
        const ProgramResult json = decodeIn(dir.file("json"), options, inputs);
        ASSERT_EQ(json.exitCode, 0) << json.err;
        std::vector<FrameOf> frames;
        input = 0;
        for (const std::string& line : Lines(json.out)) {
            while (input < inputs.size() && !line.starts_with(R"({"input":")" + inputs[input].path + R"(","type":")"))
                ++input;
            ASSERT_LT(input, inputs.size()) << "every object names its input first, in the inputs' order: " << line;
            if (line.find(R"("type":"frame")") != std::string::npos) {
                const std::size_t frame = line.find(R"("frame":")") + 9;
                frames.push_back({inputs[input].path, line.substr(frame, 6)});
            }
        }
        EXPECT_EQ(frames, Expected(inputs));
        EXPECT_EQ(Lines(json.out, R"("type":"event")").size(), inputs.size());
        fs::remove_all(dir.file("text"));
        fs::remove_all(dir.file("json"));
    }
}

TEST_F(DecodeInputs, DecodingSeveralAtOnceGivesWhatOneAtATimeGivesLinesAndLog)
{
    const std::vector<Recording> inputs = recordings();
    for (const std::vector<std::string>& format : {std::vector<std::string>{}, {"--json"}}) {
        std::vector<std::string> options = format;
        options.insert(options.end(), {"--start-time", "file"});
        const ProgramResult inTurn = decodeIn(dir.file("in-turn"), options, inputs);
        ASSERT_EQ(inTurn.exitCode, 0) << inTurn.err;
        for (const std::string jobs : {"-j2", "-j5", "-j"}) {
            SCOPED_TRACE(jobs);
            std::vector<std::string> atOnceOptions = options;
            atOnceOptions.push_back(jobs);
            const ProgramResult atOnce = decodeIn(dir.file("at-once"), atOnceOptions, inputs);
            ASSERT_EQ(atOnce.exitCode, 0) << atOnce.err;
            EXPECT_EQ(atOnce.out, inTurn.out);
            EXPECT_EQ(atOnce.err, inTurn.err);
            const std::string log = "/KORVALE20260601.csv";
            EXPECT_EQ(ReadFileText(dir.file("at-once") + log), ReadFileText(dir.file("in-turn") + log));
            fs::remove_all(dir.file("at-once"));
        }
        EXPECT_EQ(LoggedFrames(dir.file("in-turn") + "/KORVALE20260601.csv", inputs), Expected(inputs));
        fs::remove_all(dir.file("in-turn"));
    }
}

TEST_F(DecodeInputs, OneLogHoldsEveryInputsRecordsWholeInTheInputsOrder)
{
    const std::vector<Recording> inputs = recordings();
    for (const std::vector<std::string>& jobs : {std::vector<std::string>{}, {"--jobs=4"}}) {
        SCOPED_TRACE(jobs.empty() ? "in turn" : jobs[0]);
        const ProgramResult run = decodeIn(dir.file("logs"), jobs, inputs);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(LoggedFrames(LogFile(dir.file("logs")), inputs), Expected(inputs));
        fs::remove_all(dir.file("logs"));
    }
}

TEST_F(DecodeInputs, AnInputThatCannotBeReadIsToldAndTheOthersAreDecoded)
{
    const Recording first = record("first.wav", {"0A1D96", "D92D76"}), last = record("last.wav", {"B82DB5"});
    const Recording missing{dir.file("missing.wav"), {}};
    for (const std::vector<std::string>& jobs : {std::vector<std::string>{}, {"-j", "3"}}) {
        SCOPED_TRACE(jobs.empty() ? "in turn" : "-j 3");
        const ProgramResult run = decodeIn(dir.file("logs"), jobs, {first, missing, last});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, HasSubstr(missing.path));
        EXPECT_EQ(PrintedFrames(run.out), Expected({first, last}));
        EXPECT_EQ(LoggedFrames(LogFile(dir.file("logs")), {first, last}), Expected({first, last}));
        fs::remove_all(dir.file("logs"));
    }
}

TEST_F(DecodeInputs, OptionsThatHoldForOneInputAreRefusedBeforeAnythingIsWritten)
{
    const Recording a = record("a.wav", {"0A1D96"}), b = record("b.wav", {"D92D76"});
    const std::string spectrum = dir.file("spectrum.csv");
    const struct {
        std::vector<std::string> arguments;
        const char* error; // a part of the message
    } cases[] = {
        {{a.path, "-", b.path}, "standard input (\"-\") cannot be one of several INPUTs"},
        {{a.path, "alsa:default"}, "the live device \"alsa:default\" cannot be one of several INPUTs"},
        {{"--spectrum", spectrum, a.path, b.path}, "--spectrum writes the blocks of one INPUT, and 2 are given"},
        {{"--start-time", "2026-06-01T10:00:00Z", a.path, b.path},
         "--start-time TIME would start every INPUT's timeline at one moment"},
        {{"-j0", a.path, b.path}, "option -j: the number of inputs decoded at once must be a whole number"},
        {{"--jobs=many", a.path, b.path}, "option --jobs: the number of inputs decoded at once must be"},
        {{"--log-dir", dir.path().string(), "--start-time", "file", a.path, dir.file("KORVALE20260601.csv")},
         "the log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> arguments{"--log-dir", dir.file("logs")};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramResult run = RunProgram(Decoder, arguments, environment());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.err, HasSubstr(c.error));
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(dir.file("logs"))) << "no log written";
        EXPECT_FALSE(fs::exists(spectrum));
    }
}

TEST_F(DecodeInputs, OneInputPrintsAndLogsAsAlwaysWithOrWithoutJobs)
{
    const Recording a = record("a.wav", {"0A1D96", "D92D76"});
    const ProgramResult alone = decodeIn(dir.file("alone"), {"--start-time", "file"}, {a});
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    EXPECT_THAT(alone.out, StartsWith("2026-06-01T10:00:"));
    const ProgramResult withJobs = decodeIn(dir.file("jobs"), {"--start-time", "file", "-j4"}, {a});
    ASSERT_EQ(withJobs.exitCode, 0) << withJobs.err;
    EXPECT_EQ(withJobs.out, alone.out);
    EXPECT_EQ(ReadFileText(dir.file("jobs") + "/KORVALE20260601.csv"),
              ReadFileText(dir.file("alone") + "/KORVALE20260601.csv"));
}

// SIGINT ends a run of several inputs: the inputs being decoded end in order (their Stop and
// Close logged, in the inputs' order), and no further input is started.
TEST_F(DecodeInputs, AStopEndsTheInputsBeingDecodedInOrderAndStartsNoMore)
{
    // A first frame needs no silence before it: heard about 1.5 s in, of some 6 s of audio.
    const auto quick = [this](const std::string& name, const std::string& frame) {
        const std::string path = dir.file(name);
        EXPECT_EQ(RunProgram(Tone, {"--gap", "300", path, frame, "112233", "445566", "778899"}, environment()).exitCode,
                  0);
        return path;
    };
    const std::string first = quick("first.wav", "0A1D96"), second = quick("second.wav", "D92D76");
    const std::string third = quick("third.wav", "B82DB5");
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "-j2" : "in turn");
        const std::string logs = dir.file(atOnce ? "at-once" : "in-turn");
        fs::create_directories(logs);
        std::vector<std::string> arguments{"--log-dir", logs, "--realtime", first, second, third};
        if (atOnce)
            arguments.push_back("-j2");
        RunningProgram program(Decoder, arguments, environment());
        ASSERT_TRUE(program.waitForOutput(first + ": ", 30000)) << "the first input's frame";
        program.sendSignal(SIGINT);
        const ProgramResult& run = program.finish();
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.find(third), std::string::npos) << "the third input is never started";
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_THAT(lines.front(), StartsWith(first + ": "));
        std::vector<std::string> kinds;
        for (const std::string& line : Lines(ReadFileText(LogFile(logs))))
            kinds.push_back(line.substr(39, line.find_first_of(" ,", 39) - 39));
        std::vector<std::string> expected{"Open", "Start", "Data", "Stop", "Close"};
        if (atOnce) { // the second ran beside the first: its records whole after them
            expected.insert(expected.end(), {"Open", "Start"});
            expected.insert(expected.end(), kinds.size() == 10 ? 1 : 0, "Data");
            expected.insert(expected.end(), {"Stop", "Close"});
            EXPECT_EQ(lines.size(), kinds.size() == 10 ? 2u : 1u);
        } else {
            EXPECT_EQ(lines.size(), 1u) << "the second input is never started";
        }
        EXPECT_EQ(kinds, expected);
    }
}
