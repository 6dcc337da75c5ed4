// korvale-decode on a recording's own timeline (--start-time): its records in the logs of their
// own days, the recording's own time taken from a Broadcast WAV chunk or a file's modification
// time, and every refusal before a record is written.
#include "decoder_run.h"

#include "plot/daily_log.h"
#include "support/sound_files.h"
#include "support/tone_signals.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using testing::HasSubstr;
namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

const std::string FirstDay = "KORVALE20260601.csv", SecondDay = "KORVALE20260602.csv";
const sys_seconds TenToMidnight = sys_days{year{2026} / June / 1} + hours(23) + minutes(59) + seconds(50);

// Three frames 6.8 s apart, the first one's last key 6.8 s in: from 23:59:50 the first
// before midnight, two after it.
std::vector<std::int16_t> ThreeFrames() { return MakeTones(Tones(11025, false), "0A2D96 112233 445566"); }

struct LoggedRecord {
    std::string kind; // Open, Start, Data, Stop, Close
    plot::UtcTime time;
};

// Each line of a day's log, which must be a record as the receiver writes it.
std::vector<LoggedRecord> Records(const std::string& path)
{
    std::vector<LoggedRecord> records;
    for (const std::string& line : Lines(ReadFileText(path))) {
        const std::string record = line.substr(0, line.size() - 1); // without CR
        EXPECT_NE(plot::ParseLogLine(record).kind, plot::ParsedLine::Kind::Invalid) << record;
        const std::optional<plot::UtcTime> time = plot::ParseLogTime(record.substr(13, 21));
        EXPECT_TRUE(time.has_value()) << record;
        const std::string kind = record.substr(39);
        records.push_back({kind.substr(0, kind.find_first_of(" ,")), time.value_or(plot::UtcTime{})});
    }
    return records;
}

std::vector<std::string> Kinds(const std::vector<LoggedRecord>& records)
{
    std::vector<std::string> kinds;
    for (const LoggedRecord& record : records)
        kinds.push_back(record.kind);
    return kinds;
}

std::vector<std::string> Names(const fs::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void SetModificationTime(const std::string& path, sys_time<milliseconds> time)
{
    fs::last_write_time(path, time_point_cast<fs::file_time_type::duration>(file_clock::from_sys(time)));
}

class StartTimeRun : public DecoderRun {
protected:
    void SetUp() override
    {
        DecoderRun::SetUp();
        fs::create_directory(logs());
    }
    std::string logs() const { return dir.file("logs"); }
    std::string log(const std::string& name) const { return logs() + "/" + name; }

    ProgramResult decodeInto(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {"--log-dir", logs()});
        return RunProgram(Decoder, arguments, environment());
    }

    // The logs of a run that began at 23:59:50 on 1 June: the first frame on that day, the
    // rest on the next, the run's records in order across both, each file in time order.
    void expectBothDays(const ProgramResult& run) const
    {
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_EQ(Names(logs()), (std::vector<std::string>{FirstDay, SecondDay}));
        const std::vector<LoggedRecord> first = Records(log(FirstDay)), second = Records(log(SecondDay));
        EXPECT_EQ(Kinds(first), (std::vector<std::string>{"Open", "Start", "Data"}));
        EXPECT_EQ(Kinds(second), (std::vector<std::string>{"Data", "Data", "Stop", "Close"}));
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.front().time, TenToMidnight) << "Open at the recording's start";
        for (const auto* day : {&first, &second})
            EXPECT_TRUE(std::is_sorted(day->begin(), day->end(),
                                       [](const LoggedRecord& a, const LoggedRecord& b) { return a.time < b.time; }));
        EXPECT_THAT(ReadFileText(log(FirstDay)), HasSubstr(",UTC,Data   ,0A2D96,"));
        EXPECT_THAT(ReadFileText(log(SecondDay)), HasSubstr(",UTC,Data   ,445566,"));
        std::vector<plot::UtcTime> printed, logged;
        for (const std::string& line : Lines(run.out))
            printed.push_back(plot::ParseUtcArgument(line.substr(0, line.find(' '))).value_or(plot::UtcTime{}));
        for (const auto* day : {&first, &second})
            for (const LoggedRecord& record : *day)
                if (record.kind == "Data")
                    logged.push_back(record.time);
        EXPECT_EQ(printed, logged) << "each line shows the time of its record\n" << run.out;
    }
};

TEST_F(StartTimeRun, ARecordingAcrossMidnightWritesBothDaysLogsFromTheTimeGiven)
{
    const std::string recording = dir.file("frames.wav");
    ASSERT_TRUE(WriteSoundFile(recording, ThreeFrames(), 1, 11025));
    for (const char* time : {"2026-06-01T23:59:50Z", "2026-06-02T01:59:50+02:00"}) {
        SCOPED_TRACE(time);
        const ProgramResult run = decodeInto({"--start-time", time, recording});
        expectBothDays(run);
        EXPECT_EQ(run.err, "");
        fs::remove_all(logs());
        fs::create_directory(logs());
    }
}

TEST_F(StartTimeRun, RawPcmOnStandardInputWritesBothDaysLogsFromTheTimeGiven)
{
    const std::vector<std::int16_t> samples = ThreeFrames();
    RunningProgram program(Decoder, {"--log-dir", logs(), "--start-time", "2026-06-01T23:59:50Z", "-"}, environment(),
                           true);
    ASSERT_TRUE(program.write(samples.data(), samples.size() * sizeof(std::int16_t)));
    expectBothDays(program.finish());
}

TEST_F(StartTimeRun, TheRecordingsOwnTimeIsItsBroadcastOriginationOrItsModificationTimeLessItsLength)
{
    const std::vector<std::int16_t> samples = ThreeFrames();
    const auto length = milliseconds(static_cast<long long>(samples.size()) * 1000 / 11025);
    const struct {
        const char* what;
        std::function<bool(const std::string& path)> write;
        std::string told; // on standard error, after the recording's name
    } cases[] = {
        {"a Broadcast WAV made at 23:59:50",
         [&](const std::string& path) {
             if (!WriteBroadcastWav(path, samples, 11025, "2026-06-01", "23:59:50"))
                 return false;
             SetModificationTime(path, TenToMidnight + days(3)); // the chunk's time comes first
             return true;
         },
         " is stamped from its Broadcast WAV origination date and time, taken as UTC: 2026-06-01T23:59:50.000Z"},
        {"a plain WAV written at the end of its audio",
         [&](const std::string& path) {
             if (!WriteSoundFile(path, samples, 1, 11025))
                 return false;
             SetModificationTime(path, TenToMidnight + length);
             return true;
         },
         " is stamped from its modification time less its "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string recording = dir.file("recording.wav");
        ASSERT_TRUE(c.write(recording));
        const ProgramResult run = decodeInto({"--start-time", "file", recording});
        expectBothDays(run);
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_THAT(run.err, HasSubstr("korvale-decode: Recording \"" + recording + "\"" + c.told)) << run.err;
        fs::remove_all(logs());
        fs::create_directory(logs());
    }
}

// Nothing is written, not even the Open record, when the recording's own time is no time.
TEST_F(StartTimeRun, ARecordingsOwnTimeThatCannotBeOneStopsTheRunBeforeARecord)
{
    const std::vector<std::int16_t> samples = ThreeFrames();
    const std::string recording = dir.file("recording.wav");
    const struct {
        const char* what;
        std::function<bool()> write;
        std::string error; // after the recording's name
    } cases[] = {
        {"a date before 1990", [&] { return WriteBroadcastWav(recording, samples, 11025, "1985-06-01", "12:00:00"); },
         ": its Broadcast WAV origination date and time \"1985-06-01\" \"12:00:00\" is before 1990"},
        {"no date", [&] { return WriteBroadcastWav(recording, samples, 11025, "2026-13-01", "12:00:00"); },
         ": its Broadcast WAV origination date \"2026-13-01\" is not a date (yyyy-mm-dd)"},
        {"a modification time in the future",
         [&] {
             if (!WriteSoundFile(recording, samples, 1, 11025))
                 return false;
             SetModificationTime(recording, floor<milliseconds>(system_clock::now()) + days(3));
             return true;
         },
         ": its modification time "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.write());
        const std::string before = ReadFileText(recording);
        const ProgramResult run = decodeInto({"--start-time", "file", recording});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, HasSubstr("korvale-decode: Recording \"" + recording + "\"" + c.error));
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(fs::is_empty(logs())) << "no log was begun";
        EXPECT_TRUE(ReadFileText(recording) == before);
    }
}

// The log's days come from the recording's time: the first day's file is refused before
// anything is written, as the log of the run's own day is.
TEST_F(StartTimeRun, TheFirstDaysLogIsNeverWrittenOverTheRecording)
{
    const std::string firstDay = log(FirstDay);
    ASSERT_TRUE(WriteSoundFile(firstDay, ThreeFrames(), 1, 11025));
    const std::string recording = ReadFileText(firstDay);
    const ProgramResult run = decodeInto({"--start-time", "2026-06-01T12:00:00Z", firstDay});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_THAT(run.err, HasSubstr("refusing to write the log " + firstDay + " over the input recording " + firstDay));
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(ReadFileText(firstDay) == recording);
    EXPECT_EQ(Names(logs()), std::vector<std::string>{FirstDay});
}

// A later day's file is refused when the run reaches that day: its records are lost and told,
// decoding goes on, and the file keeps what it holds (the recording) or becomes what was asked
// of it (the spectrum).
TEST_F(StartTimeRun, ALaterDaysLogIsNeverWrittenOverTheRecordingOrTheSpectrum)
{
    const std::string secondDay = log(SecondDay), elsewhere = dir.file("frames.wav");
    const struct {
        const char* what;
        std::string recording;
        std::vector<std::string> spectrum;
        std::string refusal;
    } cases[] = {
        {"the recording bears the next day's name",
         secondDay,
         {},
         "refusing to write the log " + secondDay + " over the input recording " + secondDay},
        {"the spectrum bears the next day's name",
         elsewhere,
         {"--spectrum", secondDay},
         "refusing to write the log " + secondDay + " over the spectrum file " + secondDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteSoundFile(c.recording, ThreeFrames(), 1, 11025));
        const std::string recording = ReadFileText(c.recording);
        std::vector<std::string> arguments = c.spectrum;
        arguments.insert(arguments.end(), {"--start-time", "2026-06-01T23:59:50Z", c.recording});
        const ProgramResult run = decodeInto(arguments);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(Lines(run.err, "Could not write to log file: " + secondDay + ": " + c.refusal).size(), 1u) << run.err;
        EXPECT_EQ(Lines(run.out).size(), 3u) << "decoding went on";
        EXPECT_EQ(Kinds(Records(log(FirstDay))), (std::vector<std::string>{"Open", "Start", "Data"}));
        EXPECT_TRUE(ReadFileText(c.recording) == recording) << "the recording was changed";
        if (!c.spectrum.empty()) {
            EXPECT_EQ(Lines(ReadFileText(secondDay), ",UTC,").size(), 0u) << "no record in the spectrum";
            EXPECT_EQ(ReadFileText(secondDay).substr(0, 2), "0,") << "the spectrum's first row";
        }
        fs::remove_all(logs());
        fs::create_directory(logs());
    }
}

} // namespace
