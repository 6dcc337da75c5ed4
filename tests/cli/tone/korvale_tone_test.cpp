// Runs the built korvale-tone program and reads what it wrote back with libsndfile.
#include "support/file_text.h"
#include "support/run_program.h"
#include "support/scratch_directory.h"
#include "support/sound_files.h"
#include "support/tone_signals.h"
#include "telemetry/line_code.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using testing::HasSubstr;

namespace {

using ProgramRun = ProgramResult;

// korvale-tone with these arguments, its settings store under `registry`.
ProgramRun RunTone(const ScratchDirectory&, const std::string& registry, const std::vector<std::string>& arguments)
{
    return RunProgram(KORVALE_TONE_PATH, arguments, {{"KORVALE_REGISTRY", registry}});
}

struct Recording {
    SF_INFO info{};
    std::vector<std::int16_t> samples;
    bool opened = false;
};

Recording ReadRecording(const std::string& path)
{
    Recording r;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &r.info);
    if (!file)
        return r;
    r.opened = true;
    // Piece by piece: a recording written to a pipe does not say how long it is.
    std::vector<std::int16_t> piece(4096 * static_cast<std::size_t>(r.info.channels));
    while (const sf_count_t got = sf_read_short(file, piece.data(), static_cast<sf_count_t>(piece.size())))
        r.samples.insert(r.samples.end(), piece.begin(), piece.begin() + got);
    sf_close(file);
    return r;
}

// The keys a frame text is sent as, in order.
std::string KeysOf(const std::string& frames)
{
    std::string keys;
    for (const char c : frames)
        if (c != ' ')
            keys += telemetry::NibbleToKey(c <= '9' ? c - '0' : c - 'A' + 10);
    return keys;
}

class KorvaleTone : public testing::Test {
protected:
    ProgramRun run(const std::vector<std::string>& arguments) { return RunTone(dir, registry, arguments); }

    ScratchDirectory dir;
    std::string registry = dir.file("registry");
};

} // namespace

TEST_F(KorvaleTone, WritesEachFormatWithTheGeneratorsSamples)
{
    struct Case {
        const char* name;
        int major;
        std::vector<std::string> options;
        tonegen::ToneOptions tone;
    };
    tonegen::ToneOptions shaped;
    shaped.addNoise = 1;
    shaped.snrDb = 25.0;
    shaped.twistDb = 2.0;
    shaped.frequencyOffsetHz = 8.0;
    shaped.frameGapMs = 5500;
    shaped.levelDbfs = -3.0;
    shaped.seed = 7;
    const Case cases[] = {
        {"out.wav", SF_FORMAT_WAV, {}, {}},
        {"OUT.FLAC",
         SF_FORMAT_FLAC,
         {"--snr", "25", "--twist", "2", "--offset", "8", "--gap", "5.5s", "--level", "-3", "--seed", "7"},
         shaped},
        {"out.aiff", SF_FORMAT_AIFF, {}, {}},
        {"out.au", SF_FORMAT_AU, {}, {}},
    };
    const std::string frames = "0A2D96 EF";
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {dir.file(c.name), "0A2D96", "EF"});
        const ProgramRun r = run(arguments);
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out + r.err, "") << c.name;
        const Recording recording = ReadRecording(dir.file(c.name));
        ASSERT_TRUE(recording.opened) << c.name;
        EXPECT_EQ(recording.info.format & SF_FORMAT_TYPEMASK, c.major) << c.name;
        EXPECT_EQ(recording.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16) << c.name;
        EXPECT_EQ(recording.info.channels, 1) << c.name;
        EXPECT_EQ(recording.info.samplerate, 11025) << c.name;
        EXPECT_EQ(recording.info.frames, tonegen::ToneSampleCount(c.tone, frames.c_str())) << c.name;
        EXPECT_EQ(recording.samples, MakeTones(c.tone, frames.c_str())) << c.name;
        EXPECT_EQ(KeysInBlocks(recording.samples), KeysOf(frames)) << c.name;
    }
}

TEST_F(KorvaleTone, OtherRatesAndLengths)
{
    tonegen::ToneOptions tone;
    tone.sampleRate = 8000;
    tone.toneMs = 70;
    tone.pauseMs = 30;
    tone.frameGapMs = 250;
    const ProgramRun r =
        run({"-r", "8000", "--tone", "70", "--pause=30", "--gap", "250ms", dir.file("slow.flac"), "12", "3456"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Recording recording = ReadRecording(dir.file("slow.flac"));
    EXPECT_EQ(recording.info.samplerate, 8000);
    EXPECT_EQ(recording.info.frames, 2 * 2000 + 6 * (560 + 240));
    EXPECT_EQ(recording.samples, MakeTones(tone, "12 3456"));
}

// Through libsndfile and, for WAV on standard output, the writer of its own.
TEST_F(KorvaleTone, ChannelsEachCarryTheSameSamples)
{
    tonegen::ToneOptions tone;
    tone.sampleRate = 44100;
    tone.frameGapMs = 300;
    const std::vector<std::int16_t> mono = MakeTones(tone, "5A");
    for (const std::string name : {"stereo.flac", "piped.wav"}) {
        const std::string path = dir.file(name);
        const ProgramRun r = name == "piped.wav"
            ? RunProgram("/bin/sh",
                         {"-c", "\"$0\" -r 44100 -c 2 --gap 300 -f wav - 5A > \"$1\"", KORVALE_TONE_PATH, path},
                         {{"KORVALE_REGISTRY", registry}})
            : run({"-r", "44100", "--channels", "2", "--gap", "300", path, "5A"});
        ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
        const Recording recording = ReadRecording(path);
        ASSERT_TRUE(recording.opened) << name;
        EXPECT_EQ(recording.info.channels, 2) << name;
        EXPECT_EQ(recording.info.samplerate, 44100) << name;
        EXPECT_EQ(recording.samples, SpreadToChannels(mono, 2)) << name;
    }
}

TEST_F(KorvaleTone, RawIsLittleEndianPcmAndOggIsVorbis)
{
    ASSERT_EQ(run({dir.file("out.raw"), "5A"}).exitCode, 0);
    const std::vector<std::int16_t> expected = MakeTones({}, "5A");
    const std::string raw = ReadFileText(dir.file("out.raw"));
    ASSERT_EQ(raw.size(), 2 * expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto low = static_cast<unsigned char>(raw[2 * i]);
        const auto high = static_cast<unsigned char>(raw[2 * i + 1]);
        ASSERT_EQ(static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8)), expected[i]) << i;
    }

    ASSERT_EQ(run({dir.file("out.ogg"), "5A"}).exitCode, 0);
    const Recording ogg = ReadRecording(dir.file("out.ogg"));
    ASSERT_TRUE(ogg.opened);
    EXPECT_EQ(ogg.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_OGG);
    EXPECT_EQ(ogg.info.samplerate, 11025);
    EXPECT_EQ(KeysInBlocks(ogg.samples), KeysOf("5A"));
}

// "-" writes to standard output, here a pipe, which libsndfile cannot write WAV to: korvale-tone
// writes that header itself, with the length it knows beforehand.
TEST_F(KorvaleTone, StandardOutputTakesEveryFormatAPipeCan)
{
    struct Case {
        std::vector<std::string> format;
        int major; // 0: raw
    };
    const Case cases[] = {
        {{}, 0},
        {{"--format", "raw"}, 0},
        {{"-f", "wav"}, SF_FORMAT_WAV},
        {{"--format=WAV"}, SF_FORMAT_WAV},
        {{"-f", "au"}, SF_FORMAT_AU},
        {{"-f", "flac"}, SF_FORMAT_FLAC},
    };
    const std::string frames = "0A2D96 EF";
    const std::vector<std::int16_t> expected = MakeTones({}, frames.c_str());
    for (const Case& c : cases) {
        const std::string name = c.format.empty() ? "default" : c.format.back();
        std::vector<std::string> arguments = c.format;
        arguments.insert(arguments.end(), {"-", "0A2D96", "EF"});
        const ProgramRun r = run(arguments);
        ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
        EXPECT_EQ(r.err, "") << name;
        if (c.major == 0) {
            ASSERT_EQ(r.out.size(), 2 * expected.size()) << name;
            EXPECT_EQ(std::vector<std::int16_t>(reinterpret_cast<const std::int16_t*>(r.out.data()),
                                                reinterpret_cast<const std::int16_t*>(r.out.data() + r.out.size())),
                      expected)
                << name;
            continue;
        }
        const std::string copy = dir.file("copy");
        ASSERT_TRUE(WriteRawFile(copy, r.out.data(), r.out.size()));
        const Recording recording = ReadRecording(copy);
        ASSERT_TRUE(recording.opened) << name;
        EXPECT_EQ(recording.info.format & SF_FORMAT_TYPEMASK, c.major) << name;
        EXPECT_EQ(recording.info.samplerate, 11025) << name;
        EXPECT_EQ(recording.samples, expected) << name;
    }
    const ProgramRun wav = run({"-f", "wav", "-", "5A"});
    ASSERT_GE(wav.out.size(), 44u);
    EXPECT_EQ(wav.out.size(), 44 + 2 * MakeTones({}, "5A").size()) << "the header's lengths are the recording's";
    const auto lengthAt = [&](std::size_t offset) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(wav.out[offset + static_cast<std::size_t>(i)]);
        return value;
    };
    EXPECT_EQ(lengthAt(4), wav.out.size() - 8);
    EXPECT_EQ(lengthAt(40), wav.out.size() - 44);
}

// A WAV on standard output whose length passes the 4 GiB a RIFF header counts (an hour's gap at
// 768 kHz in stereo, 11 GB of samples) begins with an RF64 header and its true sizes; only the
// header is read before the pipe closes.
TEST_F(KorvaleTone, AWavPastFourGigabytesOnStandardOutputIsRf64)
{
    const std::string header = dir.file("header");
    RunProgram("/bin/sh",
               {"-c", "\"$0\" -f wav -r 768000 -c 2 --gap 3600s - 00 | head -c 80 > \"$1\"", KORVALE_TONE_PATH, header},
               {{"KORVALE_REGISTRY", registry}});
    tonegen::ToneOptions tone;
    tone.sampleRate = 768000;
    tone.frameGapMs = 3600000;
    const auto frames = static_cast<std::uint64_t>(tonegen::ToneSampleCount(tone, "00"));
    const std::string bytes = ReadFileText(header);
    ASSERT_EQ(bytes.size(), 80u);
    const auto at = [&](std::size_t offset, int size) {
        std::uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
        return value;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RF64");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEds64");
    EXPECT_EQ(at(20, 8), 72 + 4 * frames); // the RIFF size
    EXPECT_EQ(at(28, 8), 4 * frames);      // the data size
    EXPECT_EQ(at(36, 8), frames);
    EXPECT_EQ(bytes.substr(48, 4), "fmt ");
    EXPECT_EQ(at(58, 2), 2u); // channels
    EXPECT_EQ(bytes.substr(72, 4), "data");
}

TEST_F(KorvaleTone, AiffOnAPipeIsRefusedBeforeAnythingIsWritten)
{
    const ProgramRun r = run({"-f", "aiff", "-", "5A"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr("korvale-tone: cannot write standard output: an AIFF header is written last"));
    EXPECT_THAT(r.err, HasSubstr("a pipe takes wav, flac, ogg, au or raw"));
}

TEST_F(KorvaleTone, FormatOverridesTheExtension)
{
    ASSERT_EQ(run({"--format", "au", dir.file("named.wav"), "5A"}).exitCode, 0);
    ASSERT_EQ(run({"-f", "FLAC", dir.file("no-extension"), "5A"}).exitCode, 0);
    const Recording au = ReadRecording(dir.file("named.wav"));
    const Recording flac = ReadRecording(dir.file("no-extension"));
    EXPECT_EQ(au.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_AU);
    EXPECT_EQ(flac.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    EXPECT_EQ(au.samples, MakeTones({}, "5A"));
    EXPECT_EQ(flac.samples, au.samples);
}

TEST_F(KorvaleTone, VerboseGoesToStandardErrorWhenTheRecordingGoesToStandardOutput)
{
    const ProgramRun r = run({"-v", "-", "0A2D96"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.size(), 2u * 79374);
    EXPECT_EQ(r.err, "Wrote standard output: 1 frame (0A2D96), 79374 samples at 11025 Hz, 7.19946 s\n");
}

TEST_F(KorvaleTone, TimingsTheReceiverMayNotDecodeAreWarnedOfAndStillWritten)
{
    tonegen::ToneOptions tone;
    tone.toneMs = 50;
    tone.pauseMs = 20;
    tone.frameGapMs = 4000;
    const std::vector<std::int16_t> expected = MakeTones(tone, "1123");
    const std::vector<std::string> options = {"--tone", "50", "--pause", "20", "--gap", "4s"};
    std::vector<std::string> toFile = options, toOutput = options;
    toFile.insert(toFile.end(), {dir.file("short.wav"), "1123"});
    toOutput.insert(toOutput.end(), {"-", "1123"});
    for (const ProgramRun& r : {run(toFile), run(toOutput)}) {
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::istringstream lines(r.err);
        std::vector<std::string> warnings;
        for (std::string line; std::getline(lines, line);)
            warnings.push_back(line);
        ASSERT_EQ(warnings.size(), 3u) << r.err;
        EXPECT_THAT(warnings[0], testing::StartsWith("korvale-tone: warning: with a gap of 4000 ms"));
        EXPECT_THAT(warnings[1], testing::StartsWith("korvale-tone: warning: a tone of 50 ms may be missed"));
        EXPECT_THAT(warnings[2], testing::StartsWith("korvale-tone: warning: with a pause of 20 ms a key sent twice"));
    }
    EXPECT_EQ(ReadRecording(dir.file("short.wav")).samples, expected);
    EXPECT_EQ(run(toOutput).out.size(), 2 * expected.size()) << "standard output holds only the recording";
}

TEST_F(KorvaleTone, ValuesAreEncodedThroughTheStoredParameterTable)
{
    // The first run stores the default table, the second reads it back from the store.
    for (int pass = 1; pass <= 2; ++pass) {
        const ProgramRun r = run({"--values", "23.04332,5.0913,-102.490515", dir.file("values.wav")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(ReadRecording(dir.file("values.wav")).samples, MakeTones({}, "0A2D96")) << "pass " << pass;
        EXPECT_EQ(ReadFileText(registry + "/HKEY_LOCAL_MACHINE/Software/Brellmoor/KORVALE/ParameterOffset1"),
                  "72.7329");
    }
    const ProgramRun two =
        run({"-v", "--values", "23.04332,5.0913,-102.490515", "--values=72.7329,-0.69,-143.667", dir.file("two.wav")});
    ASSERT_EQ(two.exitCode, 0) << two.err;
    EXPECT_THAT(two.out, HasSubstr("2 frames (0A2D96 000000)"));
    EXPECT_EQ(ReadRecording(dir.file("two.wav")).samples, MakeTones({}, "0A2D96 000000"));
}

TEST_F(KorvaleTone, ValuesFollowAStoredTableOfOneParameter)
{
    const std::filesystem::path key = registry + "/HKEY_LOCAL_MACHINE/Software/Brellmoor/KORVALE";
    std::filesystem::create_directories(key);
    std::ofstream(key / "NumParameters") << "1";
    std::ofstream(key / "ParameterOffset1") << "-40";
    std::ofstream(key / "ParameterMultiplier1") << "0.5";
    ASSERT_EQ(run({"--values", "42.5", dir.file("one.wav")}).exitCode, 0);
    EXPECT_EQ(ReadRecording(dir.file("one.wav")).samples, MakeTones({}, "5A")); // byte 165
    const ProgramRun r = run({"--values", "42.5,1", dir.file("bad.wav")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr("a frame carries exactly 1 value (NumParameters), but 2 were given"));
}

TEST_F(KorvaleTone, ErrorsExitWithTheirCodeAndSayWhatIsWrong)
{
    const std::string file = dir.file("plain.txt");
    std::ofstream(file) << "not a directory";
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{"--frobnicate", dir.file("e.wav"), "00"}, 2, "--frobnicate"},
        {{dir.file("e.wav"), "0G"}, 2, "the frame \"0G\" holds \"G\", which is not a hexadecimal digit"},
        {{dir.file("e.wav"), "0A2D9"}, 2, "the frame \"0A2D9\" has an odd number of digits (5)"},
        {{"--values", "23.04,5.09,500", dir.file("e.wav")},
         2,
         "the value 500 for parameter 3 (RSSI) needs the byte 1641.35, outside 0 to 255"},
        {{"--values", "23.04,5.09", dir.file("e.wav")}, 2, "exactly 3 values (NumParameters), but 2 were given"},
        {{"--level", "loud", dir.file("e.wav"), "00"}, 2, "the level in dBFS must be a number"},
        {{dir.file("e.mp3"), "00"}, 2, "has the unknown extension \".mp3\""},
        {{"--format", "mp3", dir.file("e.wav"), "00"}, 2, "the format \"mp3\" is not one of: wav, flac,"},
        {{"--format=", dir.file("e.wav"), "00"}, 2, "the format must not be empty"},
        {{file + "/e.wav", "00"}, 1, "cannot write \"" + file + "/e.wav\": System error"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments[0] << ": " << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.arguments[0];
        EXPECT_THAT(r.err, testing::StartsWith("korvale-tone: "));
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("e.wav")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("e.mp3")));
}

TEST_F(KorvaleTone, AFailedWriteLeavesNoPartialFileAndSparesADevice)
{
    // /dev/full takes the header's open but refuses every write.
    const std::string full = dir.file("full.raw");
    std::filesystem::create_symlink("/dev/full", full);
    const ProgramRun r = run({full, "00"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("cannot write \"" + full + "\""));
    EXPECT_TRUE(std::filesystem::is_symlink(full));
}

TEST_F(KorvaleTone, HelpVersionAndVerbose)
{
    const ProgramRun help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("Usage: korvale-tone [options] OUTPUT FRAME..."));
    EXPECT_THAT(help.out, HasSubstr("--values LIST"));
    const ProgramRun version = run({"-V"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "korvale-tone (KORVALE) v1.1\n");
    const ProgramRun verbose = run({"-v", dir.file("v.wav"), "0A2D96"});
    EXPECT_EQ(verbose.exitCode, 0);
    EXPECT_EQ(verbose.out, "Wrote " + dir.file("v.wav") + ": 1 frame (0A2D96), 79374 samples at 11025 Hz, 7.19946 s\n");
}
