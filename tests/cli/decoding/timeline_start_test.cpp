// A recording's own time: Broadcast WAV recordings and plain WAVs written here with libsndfile,
// their modification times set here, and every way either time can be refused.
#include "cli/decoding/timeline_start.h"

#include "support/scratch_directory.h"
#include "support/sound_files.h"
#include "support/value_or_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {

namespace fs = std::filesystem;

const sys_days FirstOfJune{year{2026} / June / 1};
const sys_seconds TenToMidnight = FirstOfJune + hours(23) + minutes(59) + seconds(50);
const std::vector<std::int16_t> TwoSeconds(2 * 11025, 0);

ValueOrError<cli::TimelineStart> OwnTimeOf(const std::string& path, system_clock::time_point now)
{
    cli::DecodeOptions options;
    options.startTimeSource = cli::StartTimeSource::RecordingsOwn;
    options.input = path;
    return Take<cli::TimelineStart>([&](std::string& error) { return cli::ChooseTimelineStart(options, now, error); });
}

void SetModificationTime(const std::string& path, sys_seconds time)
{
    fs::last_write_time(path, time_point_cast<fs::file_time_type::duration>(file_clock::from_sys(time)));
}

class TimelineStart : public testing::Test {
protected:
    std::string recording() const { return scratch.file("recording.wav"); }
    std::string named() const { return "Recording \"" + recording() + "\""; }

    ScratchDirectory scratch;
    const system_clock::time_point now = FirstOfJune + days(30);
};

TEST_F(TimelineStart, ABroadcastWavStartsAtItsOriginationDateAndTimeTakenAsUtc)
{
    const struct {
        const char* date;
        const char* time;
    } cases[] = {{"2026-06-01", "23:59:50"},
                 {"2026:06:01", "23.59.50"},
                 {"2026_06_01", "23-59-50"},
                 {"2026 06 01", "23 59 50"},
                 {"2026/06/01", "23:59:50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.time);
        ASSERT_TRUE(WriteBroadcastWav(recording(), TwoSeconds, 11025, c.date, c.time));
        SetModificationTime(recording(), FirstOfJune - days(100)); // the chunk's time comes first
        const auto start = OwnTimeOf(recording(), now);
        ASSERT_EQ(start.error, "");
        EXPECT_EQ(start.value.utc, TenToMidnight);
        EXPECT_EQ(start.value.told,
                  named()
                      + " is stamped from its Broadcast WAV origination date and time, taken as "
                        "UTC: 2026-06-01T23:59:50.000Z");
    }
}

TEST_F(TimelineStart, AnOriginationThatIsNoTimeARecordingCanHaveIsRefusedNamingTheFileTheFieldAndTheText)
{
    const struct {
        std::string date;
        std::string time;
        std::string error; // after the recording's name
    } cases[] = {
        {"2026-13-01", "12:00:00", ": its Broadcast WAV origination date \"2026-13-01\" is not a date (yyyy-mm-dd)"},
        {"2026-02-30", "12:00:00", ": its Broadcast WAV origination date \"2026-02-30\" is not a date (yyyy-mm-dd)"},
        {"26-06-01", "12:00:00", ": its Broadcast WAV origination date \"26-06-01\" is not a date (yyyy-mm-dd)"},
        {"2026060101", "12:00:00", ": its Broadcast WAV origination date \"2026060101\" is not a date (yyyy-mm-dd)"},
        {"2026-0\x1B-01", "12:00:00",
         ": its Broadcast WAV origination date \"2026-0\\x1B-01\" is not a date (yyyy-mm-dd)"},
        {"", "12:00:00", ": its Broadcast WAV origination date \"\" is not a date (yyyy-mm-dd)"},
        {"2026-06-01", "24:00:00", ": its Broadcast WAV origination time \"24:00:00\" is not a time of day (hh:mm:ss)"},
        {"2026-06-01", "12:60:00", ": its Broadcast WAV origination time \"12:60:00\" is not a time of day (hh:mm:ss)"},
        {"2026-06-01", "noon", ": its Broadcast WAV origination time \"noon\" is not a time of day (hh:mm:ss)"},
        {"2026-06-01", "", ": its Broadcast WAV origination time \"\" is not a time of day (hh:mm:ss)"},
        {"1989-12-31", "23:59:59",
         ": its Broadcast WAV origination date and time \"1989-12-31\" \"23:59:59\" is before 1990"},
        {"2026-07-02", "00:00:01",
         ": its Broadcast WAV origination date and time \"2026-07-02\" \"00:00:01\" is more than a day after the "
         "present (2026-07-01T00:00:00.000Z)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date + " " + c.time);
        ASSERT_TRUE(WriteBroadcastWav(recording(), TwoSeconds, 11025, c.date, c.time));
        EXPECT_EQ(OwnTimeOf(recording(), now).error, named() + c.error);
    }
    ASSERT_TRUE(WriteBroadcastWav(recording(), TwoSeconds, 11025, "2026-07-02", "00:00:00"));
    EXPECT_EQ(OwnTimeOf(recording(), now).error, "") << "a day ahead of the present is still allowed";
}

// A plain WAV, and a Broadcast WAV whose chunk leaves the origination blank, as some recorders write it.
TEST_F(TimelineStart, WithoutAnOriginationARecordingStartsAtItsModificationTimeLessItsLength)
{
    const std::function<bool()> writers[] = {
        [&] { return WriteSoundFile(recording(), TwoSeconds, 1, 11025); },
        [&] { return WriteBroadcastWav(recording(), TwoSeconds, 11025, "", ""); },
        [&] { return WriteBroadcastWav(recording(), TwoSeconds, 11025, "          ", "        "); },
    };
    for (const auto& write : writers) {
        ASSERT_TRUE(write());
        SetModificationTime(recording(), TenToMidnight + seconds(2));
        const auto start = OwnTimeOf(recording(), now);
        ASSERT_EQ(start.error, "");
        EXPECT_EQ(start.value.utc, TenToMidnight);
        EXPECT_EQ(start.value.told,
                  named() + " is stamped from its modification time less its 2 s of audio: 2026-06-01T23:59:50.000Z");
    }
}

TEST_F(TimelineStart, AModificationTimeARecordingCannotHaveIsRefusedNamingTheFile)
{
    ASSERT_TRUE(WriteSoundFile(recording(), TwoSeconds, 1, 11025));
    SetModificationTime(recording(), sys_days{year{1989} / December / 31} + hours(23));
    EXPECT_EQ(OwnTimeOf(recording(), now).error,
              named() + ": its modification time 1989-12-31T23:00:00.000Z is before 1990");
    SetModificationTime(recording(), floor<seconds>(now) + days(2));
    EXPECT_EQ(OwnTimeOf(recording(), now).error,
              named()
                  + ": its modification time 2026-07-03T00:00:00.000Z is more than a day after the present "
                    "(2026-07-01T00:00:00.000Z)");
}

TEST_F(TimelineStart, AFileThatIsNoRecordingIsRefusedAsTheDecoderRefusesIt)
{
    const auto missing = OwnTimeOf(scratch.file("missing.wav"), now);
    EXPECT_EQ(missing.error.rfind("Cannot open recording \"" + scratch.file("missing.wav") + "\": ", 0), 0u)
        << missing.error;
    ASSERT_TRUE(WriteSoundFile(recording(), {}, 1, 11025));
    EXPECT_EQ(OwnTimeOf(recording(), now).error, named() + " holds no audio");
}

TEST_F(TimelineStart, OtherwiseItIsTheTimeGivenOrTheMomentTheRunBegan)
{
    cli::DecodeOptions options;
    options.input = scratch.file("never read.wav");
    std::string error;
    const auto runStart = cli::ChooseTimelineStart(options, now, error);
    ASSERT_TRUE(runStart) << error;
    EXPECT_EQ(runStart->utc, now);
    options.startTimeSource = cli::StartTimeSource::Given;
    options.startTime = TenToMidnight;
    const auto given = cli::ChooseTimelineStart(options, now, error);
    ASSERT_TRUE(given) << error;
    EXPECT_EQ(given->utc, TenToMidnight);
    EXPECT_EQ(given->told, "");
}

} // namespace
