/*
 * Runs the decoder as a separate process on synthesised key tones and checks what it leaves
 * behind: printed lines, log records, standard error and exit status. A signal made by MakeTones
 * reaches the program as a sound file, through a pipe or by way of a PulseAudio server. decode()
 * serves runs that end by themselves; RunningProgram serves those a test feeds, signals or watches
 * while they run. Such tests first wait for output or a log record and then act, so that the state
 * the decoder is in at that moment is known. DataStamps and RecordKinds reduce the log to times
 * and record kinds, which can be compared although the dates differ from run to run.
 */
#include "analysis/spectrum_analyser.h"

#include "decoder_run.h"

#include "support/file_text.h"
#include "support/pulse_server.h"
#include "support/required_component.h"
#include "support/run_program.h"
#include "support/scratch_directory.h"
#include "support/sound_files.h"
#include "support/tone_signals.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// One row of the round-trip table: the signal to synthesise and the output it must give. The row
// is independent of the time of the run, so both expected lists leave out the time, and the test
// adds the "Data   ," prefix and the carriage return to each record.
struct RoundTrip {
    const char* name;
    // The tones are synthesised at this rate and the file is written with it, so the decoder has
    // to take the rate from the file's header.
    int rate;
    int channels;
    // A libsndfile format word: the container combined with the sample encoding by a bitwise or.
    int format;
    bool noise;
    // Sets how many bytes make up one frame, two keys to a byte: with "3" the six keys 0A2D96 are
    // one frame, with "1" the two keys 5A are.
    const char* numParameters;
    const char* frames;
    std::vector<std::string> records; // the Data records expected, from the frame text on
    std::vector<std::string> printed; // the text lines expected, after the time
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// RoundTrip. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const RoundTrip& trip, std::ostream* out) { *out << trip.name; }

// The fixture provides the directory, settings and program runs; the parameter interface adds
// GetParam(). WithParamInterface is used instead of TestWithParam because the GoogleTest base
// class already comes in through DecoderRun.
class RoundTrips : public DecoderRun, public ::testing::WithParamInterface<RoundTrip> {};

// The signals that end a run from outside: ^C, a service stop, the terminal closing.
class EndingSignals : public DecoderRun, public ::testing::WithParamInterface<int> {};

// Milliseconds of the day of each Data record.
std::vector<long> DataStamps(const std::string& directory)
{
    // Times are in log order, one for each Data record, so that tests can subtract neighbours.
    std::vector<long> stamps;
    for (const std::string& line : Lines(ReadFileText(LogFile(directory)), ",UTC,Data")) {
        // The first comma ends the program's name and version. The 10 skips that comma, eight
        // digits of date and a space: from ",20261222 09:26:53.589,UTC" this takes "09:26:53.589".
        const std::string time = line.substr(line.find(',') + 10, 12); // HH:MM:SS.mmm
        // Hours and minutes are folded into seconds before the milliseconds are added:
        // 09:26:53.589 gives ((9 * 60 + 26) * 60 + 53) * 1000 + 589 = 34013589.
        stamps.push_back(
            ((std::stol(time.substr(0, 2)) * 60 + std::stol(time.substr(3, 2))) * 60 + std::stol(time.substr(6, 2)))
                * 1000
            + std::stol(time.substr(9, 3)));
    }
    return stamps;
}

// The kind word of each record of the log: Open, Start, Data, Stop, Close.
std::vector<std::string> RecordKinds(const std::string& directory)
{
    std::vector<std::string> kinds;
    for (const std::string& line : Lines(ReadFileText(LogFile(directory)))) {
        // The 5 is the length of ",UTC,", so the text starts at the kind word.
        const std::string kind = line.substr(line.find(",UTC,") + 5);
        // Kind words may be padded, as in "Data   ,0A2D96", or end the line, so a space, a comma
        // or the carriage return closes the word. Leaving out "\r" would make a word at the end of
        // a line compare unequal to its plain name.
        kinds.push_back(kind.substr(0, kind.find_first_of(" ,\r")));
    }
    return kinds;
}

// Writes a recording of six frames; their texts.
std::vector<std::string> SixFrames(const std::string& path)
{
    // An EXPECT, because the ASSERT macros return without a value and do not compile in a function
    // that returns a vector. The caller therefore goes on even when writing has failed.
    EXPECT_TRUE(
        WriteSoundFile(path, MakeTones(Tones(11025, false), "0A2D96 112233 445566 778899 AABBCC DDEEFF"), 1, 11025));
    // Must list the same frames as the string above; the callers use the number of entries as the
    // number of records and lines to expect.
    return {"0A2D96", "112233", "445566", "778899", "AABBCC", "DDEEFF"};
}

} // namespace

TEST_P(RoundTrips, PrintAndLogTheFramesThatWereSent)
{
    const RoundTrip& c = GetParam();
    // Stored before the decoder is started, since the frame length must be in force when the first
    // key is heard.
    storeSetting("NumParameters", c.numParameters);
    // WAV and FLAC recordings get the same extension, so the decoder cannot tell the format from
    // the name and has to recognise it by the content.
    const std::string path = dir.file(std::string(c.name) + ".audio");
    ASSERT_TRUE(WriteSoundFile(path, SpreadToChannels(MakeTones(Tones(c.rate, c.noise), c.frames), c.channels),
                               c.channels, c.rate, c.format));
    const ProgramResult run = decode({path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> printed, moments;
    for (const std::string& line : Lines(run.out)) {
        // Everything up to the first space is the time, which changes from run to run; the rest is
        // fixed text.
        printed.push_back(line.substr(line.find(' ') + 1));
        // Rewrites the printed time in the form the log uses: dropping the dashes gives
        // 20261222T09:26:53.589, and putting a space for the T gives "20261222 09:26:53.589". With
        // ",UTC,Data" appended it can be looked up in the log as one piece of text.
        std::string moment = line.substr(0, line.find('Z')); // 2026-12-22T09:26:53.589
        std::erase(moment, '-');
        moments.push_back(moment.replace(moment.find('T'), 1, " ") + ",UTC,Data");
    }
    // Comparing the whole vectors checks the order and the number of lines too, so an extra frame
    // made out of noise fails as well as a missing one.
    EXPECT_EQ(printed, c.printed);
    for (const std::string& moment : moments) // each line shows the moment its record carries
        EXPECT_EQ(Lines(ReadFileText(LogFile(dir.path().string())), moment).size(), 1u) << moment;
    // The kind word is padded to seven characters, and the carriage return is still there because
    // the log's lines end in CR LF.
    std::vector<std::string> expected;
    for (const std::string& record : c.records)
        expected.push_back("Data   ," + record + "\r");
    EXPECT_EQ(DataRecords(dir.path().string()), expected);
}

// The byte columns are the frame's key pairs with the second key as the high digit: 0A gives 0xA0
// = 160, 2D gives 0xD2 = 210 and 96 gives 0x69 = 105. Parameters beyond the configured number are
// logged as 0. The degree sign is written as its two UTF-8 bytes, and the literal is broken before
// the C because C is a hexadecimal digit and would otherwise be read as part of the \xB0 escape.
const RoundTrip ThreeParameters{
    "wav",
    11025,
    1,
    SF_FORMAT_WAV | SF_FORMAT_PCM_16,
    false,
    "3",
    "0A2D96 112233",
    {"0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0", "112233, 17, 34, 51,  0,  0,67.45,0.246,-123.7,0,0"},
    {"0A2D96 PA Temp=23.04 \xC2\xB0"
     "C, PA Power=5.091 W, RSSI=-102.5 dBm",
     "112233 PA Temp=67.45 \xC2\xB0"
     "C, PA Power=0.246 W, RSSI=-123.7 dBm"}};

// The rows at other rates reuse the first record and line of ThreeParameters: rate, channel count,
// container and noise must not change a digit of the result. "one" has two frames of one byte
// each, where 5A is logged as 0xA5 = 165; "five" fills all the parameter columns, with 01 giving
// 0x10 = 16. The row names become test names, so they must be unique and made of letters, digits
// or underscores; they also name the recordings.
INSTANTIATE_TEST_SUITE_P(Recordings, RoundTrips,
                         ::testing::Values(ThreeParameters,
                                           RoundTrip{"r8000",
                                                     8000,
                                                     1,
                                                     SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                     true,
                                                     "3",
                                                     "0A2D96",
                                                     {ThreeParameters.records[0]},
                                                     {ThreeParameters.printed[0]}},
                                           RoundTrip{"r22050",
                                                     22050,
                                                     1,
                                                     SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                     true,
                                                     "3",
                                                     "0A2D96",
                                                     {ThreeParameters.records[0]},
                                                     {ThreeParameters.printed[0]}},
                                           RoundTrip{"r44100stereo",
                                                     44100,
                                                     2,
                                                     SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                     true,
                                                     "3",
                                                     "0A2D96",
                                                     {ThreeParameters.records[0]},
                                                     {ThreeParameters.printed[0]}},
                                           RoundTrip{"r48000flac",
                                                     48000,
                                                     2,
                                                     SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                                     true,
                                                     "3",
                                                     "0A2D96",
                                                     {ThreeParameters.records[0]},
                                                     {ThreeParameters.printed[0]}},
                                           RoundTrip{"one",
                                                     11025,
                                                     1,
                                                     SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                     true,
                                                     "1",
                                                     "5A 00",
                                                     {"5A,165,  0,  0,  0,  0,21.49,0,0,0,0",
                                                      "00,  0,  0,  0,  0,  0,72.73,0,0,0,0"},
                                                     {"5A PA Temp=21.49 \xC2\xB0"
                                                      "C",
                                                      "00 PA Temp=72.73 \xC2\xB0"
                                                      "C"}},
                                           RoundTrip{"five",
                                                     11025,
                                                     1,
                                                     SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                                     true,
                                                     "5",
                                                     "0A2D9601FF",
                                                     {"0A2D9601FF,160,210,105, 16,255,23.04,5.091,-102.5,16,255"},
                                                     {"0A2D9601FF PA Temp=23.04 \xC2\xB0"
                                                      "C, PA Power=5.091 W, RSSI=-102.5 dBm, Parameter 4=16 Units 4, "
                                                      "Parameter 5=255 Units 5"}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(DecoderRun, LogStampsFollowTheRecordingHoweverFastItIsDecoded)
{
    const std::string path = dir.file("timeline.wav");
    ASSERT_TRUE(WriteSoundFile(path, MakeTones(Tones(11025, false), "0A2D96 112233 445566"), 1, 11025));
    const ProgramResult run = decode({path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The expected distance is 5600 + 6 * 200 = 6800 ms. The tolerance of 24 ms is about one
    // analysis block, 256 samples at 11025 Hz being 23.2 ms. Stamps taken while the file was being
    // read would lie much closer together, as the decoder is not held to the speed of the audio.
    const std::vector<long> stamps = DataStamps(dir.path().string());
    ASSERT_EQ(stamps.size(), 3u);
    // Last keys of consecutive frames are 5.6 s of silence and six keys of 200 ms apart.
    for (std::size_t i = 1; i < stamps.size(); ++i)
        EXPECT_NEAR(static_cast<double>(stamps[i] - stamps[i - 1]), 6800, 24) << i;
}

TEST_F(DecoderRun, JsonCarriesKeysAndFramesInFullPrecision)
{
    const std::string path = dir.file("json.wav");
    ASSERT_TRUE(WriteSoundFile(path, MakeTones(Tones(11025, false), "0A2D96"), 1, 11025));
    const ProgramResult run = decode({"--json", "--keys", "--no-log", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    // Six key events and then the frame they complete. The size is asserted because the lines are
    // indexed below.
    ASSERT_EQ(lines.size(), 7u);
    // rfind with position 0 can match at the start alone, so each line has to begin with this
    // text. Indexing the literal "0A2D96" picks the key expected at that place; the tick that
    // follows is left unchecked.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].rfind(
                      std::string("{\"type\":\"key\",\"key\":\"") + "0A2D96"[i] + "\",\"tick\":", 0),
                  0u)
            << lines[static_cast<std::size_t>(i)];
    // The text output and the log round these values to 23.04, 5.091 and -102.5; JSON passes them
    // on unrounded. The bytes are the same swapped key pairs as in the log, 160, 210 and 105.
    EXPECT_NE(
        lines[6].find("\"frame\":\"0A2D96\",\"bytes\":[160,210,105],\"values\":[23.043319999999994,5.0913,-102.490515],"
                      "\"names\":[\"PA Temp\",\"PA Power\",\"RSSI\"],\"units\":[\"\xC2\xB0"
                      "C\",\"W\",\"dBm\"]}"),
        std::string::npos)
        << lines[6];
    EXPECT_TRUE(DataRecords(dir.path().string()).empty()); // --no-log
}

TEST_F(DecoderRun, RawPcmOnAPipe)
{
    const std::vector<std::int16_t> samples = MakeTones(Tones(22050, true), "0A2D96");
    // The last argument asks for a pipe on standard input, which write() then fills. Raw samples
    // carry no header, so -r has to repeat the rate the tones were made at.
    RunningProgram program(Decoder, {"--no-log", "-r", "22050", "-"}, environment(), true);
    ASSERT_TRUE(program.write(samples.data(), samples.size() * sizeof(std::int16_t)));
    // The input is not closed separately beforehand: the decoder can come to the end of the stream
    // and exit because finish() ends the input.
    const ProgramResult& run = program.finish();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(Lines(run.out).size(), 1u) << run.out;
    EXPECT_NE(run.out.find(" 0A2D96 PA Temp=23.04"), std::string::npos) << run.out;
}

// Raw PCM has no header to tell its rate: a run that hears no key in it says at which rate it
// was read and how to give another, and still exits with 0. A recording says its own rate.
TEST_F(DecoderRun, RawInputWithoutAKeyEndsWithAHintAtItsRate)
{
    // Read at 11025 Hz, these samples play at half speed: each tone has half its frequency, so no
    // key is recognised. The same bytes serve the first two cases, which differ in -r alone.
    const std::vector<std::int16_t> keysAt22050 = MakeTones(Tones(22050, true), "0A2D96");
    // The length is of little account, 2 s at 11025 Hz and about 2.8 s at 8000 Hz, but it must not
    // be zero: an input without any samples is an error and not a run without keys.
    const std::vector<std::int16_t> silence(22050, 0);
    const std::string wav = dir.file("silence.wav");
    ASSERT_TRUE(WriteSoundFile(wav, silence, 1, 11025));
    const std::string wavBytes = ReadFileText(wav);
    // Uses a string as a container for bytes. The explicit length, two bytes a sample, is needed
    // because the samples contain zero bytes, at which a constructor taking a C string would stop.
    const auto raw = [](const std::vector<std::int16_t>& samples) {
        return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(std::int16_t));
    };
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;      // piped to standard input
        const char* hintedRate; // nullptr: no hint, nothing on standard error
        bool frame;
    } cases[] = {
        {"22050 Hz read as 11025", {"-"}, raw(keysAt22050), "11025 Hz", false},
        {"22050 Hz read as 22050", {"-r", "22050", "-"}, raw(keysAt22050), nullptr, true},
        {"silence at 8000 Hz", {"-r", "8000", "-"}, raw(silence), "8000 Hz", false},
        {"a WAV without keys on standard input", {"-"}, wavBytes, nullptr, false},
        {"a WAV without keys", {wav}, "", nullptr, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--no-log"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        RunningProgram program(Decoder, arguments, environment(), true);
        // For the case that names a file the input is empty and this writes nothing; the loop
        // treats all cases alike.
        ASSERT_TRUE(program.write(c.input.data(), c.input.size())) << c.what;
        const ProgramResult& run = program.finish();
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
        // Compared with the flag instead of merely searched for, so a frame that appears where
        // none is expected fails too.
        EXPECT_EQ(run.out.find(" 0A2D96 PA Temp=23.04") != std::string::npos, c.frame) << c.what << ": " << run.out;
        // Has to come before the checks below, which append hintedRate to a string; a null pointer
        // must not get that far.
        if (c.hintedRate == nullptr) {
            EXPECT_EQ(run.err, "") << c.what;
            continue;
        }
        EXPECT_EQ(Lines(run.err).size(), 1u) << c.what << ": " << run.err;
        // Without a newline find() gives npos and substr() takes the whole text, so an incomplete
        // message is still compared and shown.
        const std::string line = run.err.substr(0, run.err.find('\n'));
        EXPECT_EQ(line.rfind("korvale-decode: no key was heard", 0), 0u) << c.what << ": " << line;
        for (const std::string& part :
             {std::string("raw PCM (signed 16-bit little-endian mono) at ") + c.hintedRate, std::string("-r RATE")})
            EXPECT_NE(line.find(part), std::string::npos) << c.what << ": " << line;
    }
}

// korvale-tone - … | korvale-decode -, whatever the format on the pipe.
TEST_F(DecoderRun, TheGeneratorsStandardOutputPipesIntoTheDecoder)
{
    // The empty entry leaves out -f, which tests the generator's own default; the others name a
    // container.
    for (const std::string format : {"", "wav", "flac", "au", "ogg"}) {
        const std::string options = format.empty() ? "" : "-f " + format;
        // The shell gets the two program paths as $0 and $1, so paths with spaces need no
        // escaping. The options are pasted into the script without quotes so that "-f wav" is
        // split into two words.
        const ProgramResult run =
            RunProgram("/bin/sh", {"-c", "\"$0\" " + options + " - 0A2D96 112233 | \"$1\" --no-log -", Tone, Decoder},
                       environment());
        // A shell pipeline returns the status of its last command, here the decoder. A generator
        // that fails shows up through the missing lines below.
        ASSERT_EQ(run.exitCode, 0) << format << ": " << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 2u) << format << ": " << run.out;
        EXPECT_NE(lines[0].find(" 0A2D96 PA Temp=23.04"), std::string::npos) << format;
        EXPECT_NE(lines[1].find(" 112233 PA Temp=67.45"), std::string::npos) << format;
    }
}

TEST_F(DecoderRun, ARecordingOnStandardInputIsDecodedAsARecording)
{
    // No -r is given although the audio is at 22050 Hz: the rate and the two channels have to come
    // from the header, even though the data arrives on a pipe that cannot be rewound.
    for (const int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_FLAC | SF_FORMAT_PCM_16}) {
        const std::string path = dir.file("stereo");
        ASSERT_TRUE(WriteSoundFile(path, SpreadToChannels(MakeTones(Tones(22050, true), "0A2D96 112233"), 2), 2, 22050,
                                   format));
        const std::string bytes = ReadFileText(path);
        // A new directory for each format, so that the records of the first run are not counted in
        // the second.
        ScratchDirectory logs;
        RunningProgram program(Decoder, {"--log-dir", logs.path().string(), "-"}, environment(), true);
        ASSERT_TRUE(program.write(bytes.data(), bytes.size()));
        const ProgramResult& run = program.finish();
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Lines(run.out).size(), 2u) << run.out;
        EXPECT_EQ(DataRecords(logs.path().string()),
                  (std::vector<std::string>{"Data   ,0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0\r",
                                            "Data   ,112233, 17, 34, 51,  0,  0,67.45,0.246,-123.7,0,0\r"}));
    }
}

// A recording arriving from a program that stalls: ^C still ends the run in order, whether the
// stream is followed in real time (analysed by the worker) or on its own clock (analysed on the
// reader's thread, which the stall holds in its read).
TEST_F(DecoderRun, ARecordingStreamThatStallsEndsOnSigintWithStopAndClose)
{
    tonegen::ToneOptions options = Tones(11025, false);
    // A short lead-in is enough for the first frame and keeps the signal to 0.3 s + 6 * 0.2 s =
    // 1.5 s.
    options.frameGapMs = 300;
    std::vector<std::int16_t> samples = MakeTones(options, "0A2D96");
    samples.resize(samples.size() + 11025, 0); // a second of silence, then nothing more
    const std::vector<unsigned char> bytes = LiveWavBytes(samples, 11025);
    // The first element names its type because the loop deduces the element type of the list from
    // it; the inner braces of the second have no type of their own.
    for (const std::vector<std::string>& clock : {std::vector<std::string>{}, {"--clock", "audio"}}) {
        ScratchDirectory logs;
        std::vector<std::string> arguments{"--log-dir", logs.path().string()};
        arguments.insert(arguments.end(), clock.begin(), clock.end());
        arguments.push_back("-");
        RunningProgram program(Decoder, arguments, environment(), true);
        ASSERT_TRUE(program.write(bytes.data(), bytes.size()));
        // The signal must not be sent before the frame is out, or the Data record expected below
        // could be missing. The size shown on failure tells the runs apart: 0 for the default
        // clock, 2 for the audio clock.
        ASSERT_TRUE(program.waitForOutput(" 0A2D96 PA Temp")) << clock.size();
        program.sendSignal(SIGINT);
        // The input is still open here, so the run can end through the signal and not through an
        // end of the stream. The limit of 30 s turns a hang into a failure.
        ASSERT_TRUE(program.waitForEnd(30000)) << "the program went on waiting for its input";
        const ProgramResult& run = program.finish();
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(RecordKinds(logs.path().string()),
                  (std::vector<std::string>{"Open", "Start", "Data", "Stop", "Close"}))
            << clock.size();
    }
}

TEST_F(DecoderRun, RealTimeGivesTheSameFramesAsFast)
{
    tonegen::ToneOptions options = Tones(11025, true);
    options.frameGapMs = 300; // the first frame needs no silence before it
    const std::string path = dir.file("short.wav");
    ASSERT_TRUE(WriteSoundFile(path, MakeTones(options, "0A2D96"), 1, 11025));
    // Drops the time in front of each line, which differs between two runs started one after the
    // other.
    const auto framesOf = [](const ProgramResult& run) {
        std::vector<std::string> frames;
        for (const std::string& line : Lines(run.out))
            frames.push_back(line.substr(line.find(' ') + 1));
        return frames;
    };
    const ProgramResult fast = decode({"--no-log", path});
    const ProgramResult paced = decode({"--no-log", "--realtime", path});
    ASSERT_EQ(fast.exitCode, 0) << fast.err;
    ASSERT_EQ(paced.exitCode, 0) << paced.err;
    EXPECT_EQ(framesOf(paced), framesOf(fast));
    // Without this check two runs that print nothing would count as equal.
    EXPECT_EQ(framesOf(fast).size(), 1u);
}

TEST_P(EndingSignals, DuringRealTimeWriteStopAndClose)
{
    const std::string path = dir.file("long.wav");
    // Four frames last far longer than the test needs, so the recording cannot run out before the
    // signal arrives.
    ASSERT_TRUE(WriteSoundFile(path, MakeTones(Tones(11025, false), "0A2D96 0A2D96 0A2D96 0A2D96"), 1, 11025));
    RunningProgram program(Decoder, {"--log-dir", dir.path().string(), "--realtime", "--keys", path}, environment());
    // This is the first key of the first frame. Five more keys, about a second of paced audio, are
    // still to come, so the signal falls inside the frame and the log must hold no Data record.
    // Without --realtime the file could be decoded to its end before the signal is sent.
    ASSERT_TRUE(program.waitForOutput("key 0"));
    program.sendSignal(GetParam());
    const ProgramResult& run = program.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(RecordKinds(dir.path().string()), (std::vector<std::string>{"Open", "Start", "Stop", "Close"}));
}

// A sound server that stops answering (hung, or being restarted) keeps ALSA's pulse plugin
// waiting half a minute for each reply; a signal still ends the run at once, in order.
TEST_P(EndingSignals, WhileTheSoundServerNoLongerAnswersEndInTwoSecondsWithStopAndClose)
{
    KORVALE_REQUIRE_COMPONENT(PulseServer::Installed(),
                              "pulseaudio is not installed: Debian's pulseaudio, pulseaudio-utils and "
                              "libasound2-plugins (scripts/install-deps.sh installs them)");
    const PulseServer server;
    ASSERT_EQ(server.failure(), "");
    // The server's variables are added to the ordinary environment so that ALSA in the decoder
    // connects to this test's server and not to one of the desktop session.
    std::vector<std::pair<std::string, std::string>> clients = environment();
    for (const auto& variable : server.clientEnvironment())
        clients.push_back(variable);
    RunningProgram program(Decoder, {"--log-dir", dir.path().string(), "alsa:default"}, clients);
    // What is streamed into an assertion is evaluated only when it fails, so finish() is not
    // called here in a good run.
    ASSERT_TRUE(server.waitForRecording(std::chrono::seconds(30))) << program.finish().err;
    // The stream may run before the run has begun (its device is opened first): the signal is
    // sent once the run has logged its Start.
    const auto started = [this] {
        const std::vector<std::string> kinds = RecordKinds(dir.path().string());
        return !kinds.empty() && kinds.back() == "Start";
    };
    // Looks at the log every 10 ms for up to 30 s. The loop ends in the same way on success and on
    // time-out, so the assertion after it decides.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !started() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(started()) << program.finish().err;
    // Freezing comes after Start and before the signal. Earlier, the decoder would hang while
    // opening the device; later, it could end before the server had gone silent.
    ASSERT_TRUE(server.freeze());
    program.sendSignal(GetParam());
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_TRUE(program.waitForEnd(2000)) << "the run went on after the signal";
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(2));
    const ProgramResult& run = program.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Nothing was played to the server, so there is no Data record between Start and Stop.
    EXPECT_EQ(RecordKinds(dir.path().string()), (std::vector<std::string>{"Open", "Start", "Stop", "Close"}));
}

// With an empty prefix the test names start directly with the suite's name. sigabbrev_np gives the
// signal's name without "SIG", such as INT or TERM, which is valid as part of a test name.
INSTANTIATE_TEST_SUITE_P(, EndingSignals, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

TEST_F(DecoderRun, AFullStandardOutputIsToldAndTheLogStillGetsEveryFrame)
{
    const std::string path = dir.file("six.wav");
    const std::vector<std::string> frames = SixFrames(path);
    // Every write to /dev/full fails with ENOSPC. exec replaces the shell, so the exit status is
    // the decoder's own; "$0" is its path and "$@" passes on the remaining arguments unchanged.
    const ProgramResult run =
        RunProgram("/bin/sh", {"-c", "exec \"$0\" \"$@\" >/dev/full", Decoder, "--log-dir", dir.path().string(), path},
                   environment());
    EXPECT_EQ(run.exitCode, 1);
    // Six frames are printed but the failure may be reported just once, so the decoder has to
    // remember that standard output is lost.
    EXPECT_EQ(Lines(run.err, "cannot write to standard output: " + std::string(std::strerror(ENOSPC))).size(), 1u)
        << run.err;
    EXPECT_EQ(DataRecords(dir.path().string()).size(), frames.size());
    EXPECT_EQ(RecordKinds(dir.path().string()).back(), "Close");
}

TEST_F(DecoderRun, ALogThatReachesTheFileSizeLimitIsToldAndHoldsOnlyWholeRecords)
{
    const std::string path = dir.file("six.wav");
    const std::vector<std::string> frames = SixFrames(path);
    // 512 bytes: room for the Open and Start records and a few frames, not for all six.
    const ProgramResult run = RunProgram(
        "/bin/sh", {"-c", "ulimit -f 1 && exec \"$0\" \"$@\"", Decoder, "--log-dir", dir.path().string(), path},
        environment());
    // A process that writes beyond its file size limit gets SIGXFSZ, which kills it by default. If
    // the signal is ignored, the write fails with EFBIG instead, and that is the error text looked
    // for below. The limit survives exec, and since exec leaves no shell in between, the signal
    // seen here would be the decoder's own.
    EXPECT_EQ(run.signal, 0) << "not killed by SIGXFSZ";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Lines(run.out).size(), frames.size()) << "decoding went on";
    // Once for the whole run, although several later frames can no longer be logged either.
    EXPECT_EQ(
        Lines(run.err, "Could not write to log file: " + LogFile(dir.path().string()) + ": " + std::strerror(EFBIG))
            .size(),
        1u)
        << run.err;
    const std::string log = ReadFileText(LogFile(dir.path().string()));
    EXPECT_LE(log.size(), 512u);
    // Stops the test here, because size() - 2 wraps round on an empty string and substr() would
    // throw.
    ASSERT_FALSE(log.empty());
    // The limit can cut a record in the middle. A log that ends in CR LF shows that no such
    // fragment was left at its end.
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    for (const std::string& line : Lines(log))
        EXPECT_EQ(line.rfind("KORVALE v1.1,", 0), 0u) << line;
    // Makes sure that the limit was really reached; if all six records fitted, the checks above
    // would prove nothing.
    EXPECT_LT(DataRecords(dir.path().string()).size(), frames.size());
}

TEST_F(DecoderRun, AReaderThatGoesAwayEndsTheRunWithStopAndClose)
{
    tonegen::ToneOptions options = Tones(11025, false);
    options.frameGapMs = 300;
    const std::vector<std::int16_t> first = MakeTones(options, "0A2D96");
    // The usual gap in front of each of these frames gives the decoder several seconds of audio
    // after the reader has gone, with keys in it to print.
    const std::vector<std::int16_t> more = MakeTones(Tones(11025, false), "112233 445566");
    RunningProgram program(Decoder, {"--log-dir", dir.path().string(), "--keys", "-"}, environment(), true);
    ASSERT_TRUE(program.write(first.data(), first.size() * sizeof(std::int16_t)));
    ASSERT_TRUE(program.waitForOutput(" 0A2D96 PA Temp"));
    // Closes the test's end of the pipe, so the decoder's next write to it raises SIGPIPE or fails
    // with EPIPE.
    program.closeOutput();                               // like `| head -7`
    // Changed after the decoder was started, on purpose: an ignored signal stays ignored across
    // fork and exec, and a decoder that inherited this would not be tested on its own handling of
    // SIGPIPE.
    const auto previous = std::signal(SIGPIPE, SIG_IGN); // the program may end before it has read all
    // The result is not checked, since the write may stop short when the decoder ends early, and
    // that is allowed here.
    program.write(more.data(), more.size() * sizeof(std::int16_t));
    std::signal(SIGPIPE, previous);
    ASSERT_TRUE(program.waitForEnd(30000)) << "the program went on with its input still open";
    const ProgramResult& run = program.finish();
    EXPECT_EQ(run.signal, 0) << "not killed by SIGPIPE";
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> kinds = RecordKinds(dir.path().string());
    // Protects the iterator arithmetic below. The number is a lower bound because the decoder may
    // log further frames before it finds that its output is gone, so only the first three and the
    // last two records are fixed.
    ASSERT_GE(kinds.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(kinds.begin(), kinds.begin() + 3),
              (std::vector<std::string>{"Open", "Start", "Data"}));
    EXPECT_EQ(std::vector<std::string>(kinds.end() - 2, kinds.end()), (std::vector<std::string>{"Stop", "Close"}));
}

// Live, a key reaches the decoder once two whole blocks of its tone and one read of the stream
// (1024 frames) have come, whatever the rate: no filter or resampler on the way holds more back.
// The stream stays open, so nothing is flushed by its end.
TEST_F(DecoderRun, ALiveKeyArrivesWithinTwoBlocksAndOneReadOfItsAudio)
{
    for (const int rate : {11025, 8000, 22050, 48000}) {
        tonegen::ToneOptions options = Tones(rate, false);
        // The tone therefore begins exactly at sample number rate, which the length below counts
        // on.
        options.frameGapMs = 1000;
        std::vector<std::int16_t> samples = MakeTones(options, "55"); // key 5 from 1 s on
        // Three blocks from the tone's start hold two whole blocks of it, however it falls.
        const std::size_t threeBlocks = (3 * 256 * static_cast<std::size_t>(rate) + 11024) / 11025;
        // Cuts the signal off inside the first key: one second of lead-in, three blocks and one
        // read. A block is 256 samples at 11025 Hz, converted to the stream's rate and rounded up:
        // 768 samples for three blocks at 11025 Hz, 558 at 8000 Hz (557.3 before rounding) and
        // 3344 at 48000 Hz. A decoder that holds back more than this would print nothing.
        samples.resize(static_cast<std::size_t>(rate) + threeBlocks + 1024);
        RunningProgram program(Decoder, {"--no-log", "--keys", "-r", std::to_string(rate), "-"}, environment(), true);
        ASSERT_TRUE(program.write(samples.data(), samples.size() * sizeof(std::int16_t)));
        EXPECT_TRUE(program.waitForOutput("key 5 at tick", 10000)) << rate << " Hz";
        // Comes after the wait, so that the key cannot owe its appearance to the end of the
        // stream.
        program.closeInput();
        EXPECT_EQ(program.finish().exitCode, 0);
    }
}

// A live WAV whose header gives the length it will have (sox recording for a set time): its keys
// come out as its audio arrives, the stream open, as raw PCM's do.
TEST_F(DecoderRun, ALiveWavsKeysComeOutAsItsAudioArrives)
{
    tonegen::ToneOptions options = Tones(11025, false);
    options.frameGapMs = 1000;
    std::vector<std::int16_t> samples = MakeTones(options, "55"); // key 5 from 1 s on, 1.4 s
    // Taken before the padding below, so it counts just the audio that will really be sent.
    const std::size_t sent = samples.size();
    // Lengthens the signal with silence to 30 s, so that libsndfile writes a header for that
    // length by itself.
    samples.resize(30 * 11025, 0); // what the header promises
    const std::string path = dir.file("live.wav");
    ASSERT_TRUE(WriteSoundFile(path, samples, 1, 11025));
    const std::string bytes = ReadFileText(path);
    // Guards the subtraction below: if the file were shorter than its samples, the unsigned
    // difference would wrap round.
    ASSERT_GT(bytes.size(), 2 * samples.size());
    // Samples take two bytes each, so what the file has beyond them is taken to be the header in
    // front.
    const std::size_t header = bytes.size() - 2 * samples.size();
    RunningProgram program(Decoder, {"--no-log", "--keys", "-"}, environment(), true);
    // Sends the header and the first 1.4 s. The other 28.6 s that the header announces never come,
    // so a decoder that waits for the full length prints nothing in time.
    ASSERT_TRUE(program.write(bytes.data(), header + 2 * sent));
    EXPECT_TRUE(program.waitForOutput("key 5 at tick", 10000)) << "nothing came while the stream stayed open";
    // The stream now ends far short of the announced length, and that must not count as an error.
    program.closeInput();
    EXPECT_EQ(program.finish().exitCode, 0);
}

// An IMA ADPCM WAV whose data chunk claims 2.4 GB after a few blocks: its file decodes to those
// blocks; on a pipe libsndfile would make up 742 s of audio past the stream's end, so it is refused.
TEST_F(DecoderRun, ACompressedRecordingThatOnlyItsHeaderCouldBoundIsRefusedOnAPipe)
{
    const std::string path = dir.file("adpcm.wav");
    // Writes the file and also returns its bytes, so both runs below see the same data; an empty
    // string means that it could not be made.
    const std::string bytes = WriteAdpcmWavWithALyingDataSize(path);
    ASSERT_FALSE(bytes.empty());
    const ProgramResult fromFile = decode({"--keys", path});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
    RunningProgram program(Decoder, {"--no-log", "--keys", "-"}, environment(), true);
    ASSERT_TRUE(program.write(bytes.data(), bytes.size()));
    const ProgramResult& piped = program.finish();
    EXPECT_EQ(piped.exitCode, 1) << piped.out;
    // With no file name to report, the message has to call the input "standard input", and it must
    // name the encoding that was refused.
    EXPECT_NE(piped.err.find("\"standard input\""), std::string::npos) << piped.err;
    EXPECT_NE(piped.err.find("IMA ADPCM"), std::string::npos) << piped.err;
    // The refusal must come before any decoding: not even a key may have been printed.
    EXPECT_EQ(piped.out, "");
}

// A stream that stalls (a receiver's pipe that stops delivering) is a silence on its timeline,
// unless the audio clock is asked for.
TEST_F(DecoderRun, AStreamThatStallsCatchesUpWithTheSystemClock)
{
    tonegen::ToneOptions options = Tones(11025, false);
    options.frameGapMs = 300;
    const std::vector<std::int16_t> first = MakeTones(options, "0A2D96"); // 1.5 s of audio
    const std::vector<std::int16_t> second = MakeTones(Tones(11025, false), "112233");
    // Plays the same audio, stall and audio again under the given clock options and returns the
    // log's times. It uses EXPECT throughout because it returns a value.
    const auto stampsAfterStall = [&](const std::vector<std::string>& clock) {
        ScratchDirectory logs;
        std::vector<std::string> arguments = clock;
        arguments.insert(arguments.end(), {"--log-dir", logs.path().string(), "-"});
        RunningProgram program(Decoder, arguments, environment(), true);
        EXPECT_TRUE(program.write(first.data(), first.size() * sizeof(std::int16_t)));
        // The stall is measured from the moment the first frame is out, so all of the first part
        // has to be decoded before the sleep begins.
        EXPECT_TRUE(program.waitForOutput(" 0A2D96 PA Temp"));
        std::this_thread::sleep_for(std::chrono::seconds(3)); // the stall itself
        EXPECT_TRUE(program.write(second.data(), second.size() * sizeof(std::int16_t)));
        EXPECT_EQ(program.finish().exitCode, 0);
        return DataStamps(logs.path().string());
    };
    const std::vector<long> audio = stampsAfterStall({"--clock", "audio"});
    // The lower bound below comes to 6800 + 3000 - 1500 - 1000 = 7300 ms. That lies above the 6824
    // ms the audio clock may reach at most, so a run that ignored the stall could not pass.
    const std::vector<long> caughtUp = stampsAfterStall({});
    ASSERT_EQ(audio.size(), 2u);
    ASSERT_EQ(caughtUp.size(), 2u);
    // 5.6 s of silence and six keys of 200 ms between the frames' last keys, on the audio alone.
    EXPECT_NEAR(static_cast<double>(audio[1] - audio[0]), 6800, 24);
    // At least the 3 s stall less the 1.5 s the stream was ahead before it, and the second allowed.
    EXPECT_GE(caughtUp[1] - caughtUp[0], 6800 + 3000 - 1500 - 1000);
}

// Live capture as a desktop delivers it: ALSA's default device is the pulse plugin, in front of
// a PulseAudio server whose default source is the monitor of the sink a recording is played to.
TEST_F(DecoderRun, LiveCaptureThroughASoundServerLogsEveryFrame)
{
    KORVALE_REQUIRE_COMPONENT(PulseServer::Installed(),
                              "pulseaudio is not installed: Debian's pulseaudio, pulseaudio-utils and "
                              "libasound2-plugins (scripts/install-deps.sh installs them)");
    const PulseServer server;
    ASSERT_EQ(server.failure(), "");
    std::vector<std::pair<std::string, std::string>> clients = environment();
    for (const auto& variable : server.clientEnvironment())
        clients.push_back(variable);
    const ProgramResult listed = RunProgram(Decoder, {"--list-devices"}, clients);
    // The listing must mark a device as the default, at the end of its line, when it is asked with
    // the same environment as the capture below.
    EXPECT_NE(listed.out.find("(default)\n"), std::string::npos) << listed.out << listed.err;

    // The first frame needs no silence before it, the second more than 5 s: 10.9 s in all.
    tonegen::ToneOptions soon = Tones(11025, true);
    // The lead-in gives playback and capture time to settle before the first key sounds.
    soon.frameGapMs = PulseServer::LeadInMs;
    std::vector<std::int16_t> samples = MakeTones(soon, "0A2D96");
    const std::vector<std::int16_t> second = MakeTones(Tones(11025, true), "112233");
    // The two signals are joined into one file, so the pause between the frames is set by the
    // samples and not by how quickly a second playback could be started.
    samples.insert(samples.end(), second.begin(), second.end());
    const std::string path = dir.file("telemetry.wav");
    ASSERT_TRUE(WriteSoundFile(path, samples, 1, 11025));

    RunningProgram program(Decoder, {"--log-dir", dir.path().string(), "--keys", "alsa:default"}, clients);
    // Playback may start only once the server sees the decoder recording; what is played earlier
    // would never reach it.
    ASSERT_TRUE(server.waitForRecording(std::chrono::seconds(30))) << program.finish().err;
    const ProgramResult played = server.play(path);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    // A live input has no end of its own. The second frame has to be out before the signal, or it
    // would be missing from the records compared below.
    EXPECT_TRUE(program.waitForOutput(" 112233 PA Temp", 10000));
    program.sendSignal(SIGINT);
    const ProgramResult& run = program.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out, " PA Temp=").size(), 2u) << run.out << run.err << server.log();
    std::vector<std::string> expected;
    // The frames played are the same two as in ThreeParameters, so a capture through the sound
    // server must log exactly what a file does.
    for (const std::string& record : ThreeParameters.records)
        expected.push_back("Data   ," + record + "\r");
    EXPECT_EQ(DataRecords(dir.path().string()), expected);
    EXPECT_EQ(RecordKinds(dir.path().string()),
              (std::vector<std::string>{"Open", "Start", "Data", "Data", "Stop", "Close"}));
}

// The sound server killed and started again, as a crash and its restart leave it: the run logs
// Stop, says so, opens the device again once the server is back and logs Start, and decodes
// the frames played before and after; a signal then ends it at once.
class LiveInputs : public DecoderRun, public ::testing::WithParamInterface<const char*> {};

// Each step waits for the result of the one before it: recording, first frame, server killed, loss
// reported, server restarted, capture resumed, second frame. Taking a step out or swapping two
// could let a frame play while nobody is recording, or bring the server back before the decoder
// has noticed that it was gone.
TEST_P(LiveInputs, WhoseSoundServerIsRestartedAreOpenedAgain)
{
    KORVALE_REQUIRE_COMPONENT(PulseServer::Installed(),
                              "pulseaudio is not installed: Debian's pulseaudio, pulseaudio-utils and "
                              "libasound2-plugins (scripts/install-deps.sh installs them)");
    const PulseServer server;
    ASSERT_EQ(server.failure(), "");
    std::vector<std::pair<std::string, std::string>> clients = environment();
    for (const auto& variable : server.clientEnvironment())
        clients.push_back(variable);
    tonegen::ToneOptions soon = Tones(11025, true);
    soon.frameGapMs = PulseServer::LeadInMs; // the frame needs no silence before it
    const std::string before = dir.file("before.wav"), after = dir.file("after.wav");
    ASSERT_TRUE(WriteSoundFile(before, MakeTones(soon, "0A2D96"), 1, 11025));
    ASSERT_TRUE(WriteSoundFile(after, MakeTones(soon, "112233"), 1, 11025));

    RunningProgram program(Decoder, {"--log-dir", dir.path().string(), GetParam()}, clients);
    // SIGKILL makes sure that finish() returns even if the decoder is stuck. As it stands in the
    // messages of the assertions, it runs only when one of them fails.
    const auto killed = [&program] { // what it said, once it is ended, when the test cannot go on
        program.sendSignal(SIGKILL);
        const ProgramResult& run = program.finish();
        return run.err + "(exit status " + std::to_string(run.exitCode) + ", signal " + std::to_string(run.signal)
            + ")";
    };
    ASSERT_TRUE(server.waitForRecording(std::chrono::seconds(30))) << killed();
    const ProgramResult playedBefore = server.play(before);
    ASSERT_EQ(playedBefore.exitCode, 0) << playedBefore.err;
    ASSERT_TRUE(program.waitForOutput(" 0A2D96 PA Temp", 30000)) << killed();
    ASSERT_EQ(server.kill(), "");
    ASSERT_TRUE(program.waitForOutput("; opening it again in 1 s", 30000)) << killed();
    ASSERT_EQ(server.restart(), "");
    ASSERT_TRUE(program.waitForOutput(" is capturing again", 90000)) << killed();
    // The decoder's own message is not relied on alone: the server must also show the new
    // recording stream before the second frame is played.
    ASSERT_TRUE(server.waitForRecording(std::chrono::seconds(30))) << killed();
    const ProgramResult playedAfter = server.play(after);
    ASSERT_EQ(playedAfter.exitCode, 0) << playedAfter.err;
    ASSERT_TRUE(program.waitForOutput(" 112233 PA Temp", 30000)) << killed();

    program.sendSignal(SIGINT);
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_TRUE(program.waitForEnd(2000)) << "the run went on after the signal";
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(2));
    const ProgramResult& run = program.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out, " PA Temp=").size(), 2u) << run.out;
    // The loss of the device adds a Stop and a Start inside the same log session, so there is
    // still one Open and one Close.
    EXPECT_EQ(RecordKinds(dir.path().string()),
              (std::vector<std::string>{"Open", "Start", "Data", "Stop", "Start", "Data", "Stop", "Close"}))
        << run.err;
}

// ALSA's default device by its name, and as the first of the system's capture devices.
INSTANTIATE_TEST_SUITE_P(, LiveInputs, ::testing::Values("alsa:default", "wavein:0"),
                         [](const auto& test) { return std::string(test.index == 0 ? "AlsaDevice" : "WaveInDevice"); });

TEST_F(DecoderRun, ErrorsNameTheInputAndSetTheExitStatus)
{
    const std::string text = dir.file("notes.txt");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a program reads it.
    std::ofstream(text) << "not a recording\n";
    const std::string empty = dir.file("empty.raw");
    std::ofstream(empty).close();
    // Status 2 stands for a command line that cannot be carried out and 1 for an input that fails
    // when it is used. The pairs 0 and 21 lie just outside the permitted range of 1 to 20, one
    // through the short option and one through the long one.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {{dir.file("missing.wav")}, 1, "missing.wav"},
        {{text}, 1, "notes.txt"},
        {{"--bogus", text}, 2, "unknown option --bogus"},
        {{"-t", "0", text}, 2, "from 1 to 20"},
        {{"--threshold", "21", text}, 2, "from 1 to 20"},
        {{}, 2, "no INPUT"},
        {{"--log-dir", dir.file("no/such/dir"), text}, 1, "notes.txt"},
        {{"alsa:nonesuch"}, 2, "\"nonesuch\""}, // no device has it in its name: a usage error
    };
    for (const auto& c : cases) {
        const ProgramResult run = RunProgram(Decoder, c.arguments, environment());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Errors belong on standard error, so that a program reading the output never takes one
        // for a frame.
        EXPECT_EQ(run.out, "");
    }
    // Nothing is written, so the stream ends without a byte. That is an error with status 1,
    // unlike raw silence, which is a valid run without keys and exits with 0.
    RunningProgram nothing(Decoder, {"--no-log", "-"}, environment(), true);
    const ProgramResult& emptyInput = nothing.finish();
    EXPECT_EQ(emptyInput.exitCode, 1);
    EXPECT_NE(emptyInput.err.find("standard input"), std::string::npos) << emptyInput.err;
    const ProgramResult logless =
        RunProgram(Decoder, {"--log-dir", dir.file("no/such/dir"), dir.file("x.wav")}, environment());
    EXPECT_EQ(logless.exitCode, 1);
}

TEST_F(DecoderRun, SpectrumRowsAreTheAnalysersMagnitudes)
{
    const std::vector<std::int16_t> samples = MakeTones(Tones(11025, true), "5A");
    const std::string path = dir.file("spectrum.wav");
    ASSERT_TRUE(WriteSoundFile(path, samples, 1, 11025));
    const ProgramResult run = decode({"--no-log", "--spectrum", dir.file("spectrum.csv"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> rows = Lines(ReadFileText(dir.file("spectrum.csv")));
    // One row for each block of 256 samples, an incomplete last one included: 1000 samples would
    // give (1000 + 255) / 256 = 4 rows, three full blocks and one of 232 samples.
    ASSERT_EQ(rows.size(), (samples.size() + 255) / 256);

    analysis::SpectrumAnalyser analyser;
    // The analyser has to be initialised before AnalyseBlock and released at the end; 1 is the
    // result that means success.
    ASSERT_EQ(analysis::InitAnalyser(analyser, analysis::BlockSize), 1);
    // Block 240 starts at sample 61440, about 5.57 s in and still before the keys; block 250
    // starts at sample 64000, about 5.80 s in, among them. The comparison thus covers background
    // noise as well as a tone.
    for (const std::size_t block : {std::size_t{0}, std::size_t{240}, std::size_t{250}}) {
        std::int16_t copy[analysis::BlockSize];
        // The literal 256 must agree with analysis::BlockSize, which gives the buffer its size.
        // Working on a copy leaves the recorded samples as they are, whatever the analyser does
        // with its buffer.
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(256 * block), 256, copy);
        std::int32_t magnitudes[analysis::BinCount];
        analysis::AnalyseBlock(analyser, copy, magnitudes);
        std::vector<std::string> fields;
        std::istringstream row(rows[block]);
        for (std::string field; std::getline(row, field, ',');)
            fields.push_back(field);
        // Three leading fields come before the magnitudes, hence the offset of 3 below; of these
        // three the block number alone is checked.
        ASSERT_EQ(fields.size(), 3u + analysis::BinCount);
        EXPECT_EQ(fields[0], std::to_string(block));
        // Magnitudes are integers, so their texts can be compared exactly without a tolerance.
        // ASSERT stops at the first wrong bin instead of reporting them all.
        for (int k = 0; k < analysis::BinCount; ++k)
            ASSERT_EQ(fields[3 + static_cast<std::size_t>(k)], std::to_string(magnitudes[k]))
                << "block " << block << " bin " << k;
    }
    analysis::ReleaseAnalyser(analyser);
}

TEST_F(DecoderRun, TheGuardKeepsAChordBeforeAFrameFromGarblingIt)
{
    tonegen::ToneOptions options = Tones(11025, true);
    // A long lead-in makes room for the chord well after the start of the recording and well
    // before the first key.
    options.frameGapMs = 9000;
    std::vector<std::int16_t> samples = MakeTones(options, "0A2D96");
    // 2.5 s before the frame, 300 ms of F5, F#6 and C4: key 3 to the plain detector.
    const std::size_t chordStart = 65 * 11025 / 10, chordLength = 3 * 11025 / 10;
    // The chord starts at sample 65 * 11025 / 10 = 71662, that is 6.5 s in, and covers 3307
    // samples. The multiplication comes first so that the integer division loses less than one
    // sample.
    for (std::size_t i = 0; i < chordLength; ++i) {
        const double t = static_cast<double>(i) / 11025.0;
        double chord = 0;
        // Three sines of amplitude 5000 add up to 15000 at most, which leaves room in 16 bits for
        // the noise that is already there.
        for (const double hz : {698.46, 1479.98, 261.63})
            chord += 5000.0 * std::sin(2 * 3.14159265358979 * hz * t);
        // The chord is added to the sample, not put in its place, so the background noise goes on
        // underneath it.
        std::int16_t& sample = samples[chordStart + i];
        sample = static_cast<std::int16_t>(sample + std::lround(chord));
    }
    const std::string path = dir.file("chord.wav");
    ASSERT_TRUE(WriteSoundFile(path, samples, 1, 11025));
    // Returns the keys as one string and the frames as six-character texts, so one comparison
    // covers both. In a line such as "key 3 at tick", index 4 is the key itself.
    const auto keysAndFrames = [](const ProgramResult& run) {
        std::string keys;
        for (const std::string& line : Lines(run.out, "key "))
            keys += line[4];
        std::vector<std::string> frames;
        for (const std::string& line : Lines(run.out, "PA Temp="))
            frames.push_back(line.substr(line.find(' ') + 1, 6));
        return std::make_pair(keys, frames);
    };
    const ProgramResult plain = decode({"--no-log", "--keys", path}),
                        guarded = decode({"--no-log", "--keys", "--guard", path});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(guarded.exitCode, 0) << guarded.err;
    // The 3 heard in the chord is taken as the first key of a frame, as the 2.5 s that follow are
    // too short a pause to discard it. The frame is then complete one key early, as 30A2D9, and
    // the last 6 is left over.
    EXPECT_EQ(keysAndFrames(plain), std::make_pair(std::string("30A2D96"), std::vector<std::string>{"30A2D9"}));
    // With the guard the chord gives no key at all, so the frame starts at its own first key.
    EXPECT_EQ(keysAndFrames(guarded), std::make_pair(std::string("0A2D96"), std::vector<std::string>{"0A2D96"}));
}
