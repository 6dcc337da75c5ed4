// What korvale-decode makes of a table of recordings — every key with its tick, every frame
// printed, every Data record logged and, at the capture rate, every spectrum row — compared with
// what an earlier, slower build made of the same recordings (the files in decode_results/).
// A change to how audio reaches the analyser (reading, mixing, resampling, the hand-off to the
// worker) must leave all of it as it was; at other rates the magnitudes may move a little, the
// keys not at all.
//
// On a mismatch the results of this build are written beside the test program, as
// NAME.actual, to compare with the fixture.

#include "support/decode_results.h"
#include "support/file_text.h"
#include "support/run_program.h"
#include "support/scratch_directory.h"
#include "support/sound_files.h"
#include "support/tone_signals.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string Decoder = KORVALE_DECODE;
const std::filesystem::path Fixtures = KORVALE_DECODE_RESULTS;

constexpr const char* Frames = "0A2D96 112233 5AA5C3 F00F7E";

struct Recording {
    const char* name;
    int rate;
    int channels;
    int format;
    double snrDb;
    double twistDb;
    bool spectrumKept;            // the spectrum rows must be the same bit for bit
    bool onStandardInput = false; // raw PCM on a pipe instead of a file
};

void PrintTo(const Recording& recording, std::ostream* out) { *out << recording.name; }

tonegen::ToneOptions Tones(const Recording& recording, std::uint32_t seed)
{
    tonegen::ToneOptions options;
    options.sampleRate = recording.rate;
    options.frameGapMs = 5600;
    options.addNoise = 1;
    options.snrDb = recording.snrDb;
    options.twistDb = recording.twistDb;
    options.seed = seed;
    return options;
}

// Channel c carries the same keys in noise of its own, so that a mix of the channels is not
// any one of them.
std::vector<float> Interleaved(const Recording& recording)
{
    std::vector<std::vector<std::int16_t>> channels;
    for (int c = 0; c < recording.channels; ++c)
        channels.push_back(MakeTones(Tones(recording, 1 + static_cast<std::uint32_t>(c)), Frames));
    std::vector<float> frames;
    for (std::size_t i = 0; i < channels[0].size(); ++i)
        for (const std::vector<std::int16_t>& channel : channels)
            frames.push_back(static_cast<float>(channel[i]) / 32768.0f);
    return frames;
}

// A float recording is scaled so that its samples fall between the 16-bit steps.
bool WriteRecording(const std::string& path, const Recording& recording)
{
    std::vector<float> frames = Interleaved(recording);
    const bool isFloat = (recording.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
    if (isFloat)
        for (float& frame : frames)
            frame *= 0.8137f;
    SF_INFO info{};
    info.channels = recording.channels;
    info.samplerate = recording.rate;
    info.format = recording.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto count = static_cast<sf_count_t>(frames.size() / static_cast<std::size_t>(recording.channels));
    const bool written = sf_writef_float(file, frames.data(), count) == count;
    return sf_close(file) == 0 && written;
}

class DecodeResults : public ::testing::TestWithParam<Recording> {
protected:
    ProgramResult decode(const Recording& recording)
    {
        std::filesystem::create_directories(dir.file("registry"));
        std::filesystem::create_directories(dir.file("log"));
        std::vector<std::string> arguments{"--keys", "--log-dir", dir.file("log"), "--spectrum",
                                           dir.file("spectrum.csv")};
        const std::vector<std::pair<std::string, std::string>> environment{{"KORVALE_REGISTRY", dir.file("registry")}};
        if (!recording.onStandardInput) {
            const std::string path = dir.file("recording");
            EXPECT_TRUE(WriteRecording(path, recording));
            arguments.push_back(path);
            return RunProgram(Decoder, arguments, environment);
        }
        const std::vector<std::int16_t> samples = MakeTones(Tones(recording, 1), Frames);
        arguments.insert(arguments.end(), {"--rate", std::to_string(recording.rate), "-"});
        RunningProgram program(Decoder, arguments, environment, true);
        EXPECT_TRUE(program.write(samples.data(), samples.size() * sizeof(std::int16_t)));
        return program.finish();
    }

    ScratchDirectory dir;
};

TEST_P(DecodeResults, AreThoseOfTheEarlierBuild)
{
    const Recording& recording = GetParam();
    const ProgramResult run = decode(recording);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string results = ComparableResults(run.out, ReadFileText(dir.file("spectrum.csv")),
                                                  LogText(dir.file("log")), recording.spectrumKept);
    const std::string expected = ReadFileText((Fixtures / (std::string(recording.name) + ".txt")).string());
    EXPECT_NE(results.find("record "), std::string::npos) << "the recording's frames must be decoded";
    EXPECT_EQ(results, expected);
    if (results != expected)
        std::ofstream(std::string(recording.name) + ".actual", std::ios::binary) << results;
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, DecodeResults,
    ::testing::Values(Recording{"wav11025", 11025, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 10, 0, true},
                      Recording{"raw11025", 11025, 1, 0, 10, 0, true, true},
                      Recording{"stereo11025", 11025, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 9, 0, true},
                      Recording{"float11025", 11025, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 9, 0, true},
                      Recording{"flac24bit11025", 11025, 3, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 9, -3, true},
                      Recording{"wav22050", 22050, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8, 0, false},
                      Recording{"raw22050", 22050, 1, 0, 9, 2, false, true},
                      Recording{"stereo44100", 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8, 0, false},
                      Recording{"twist44100", 44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 7, 6, false},
                      Recording{"wav8000", 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8, 0, false},
                      Recording{"wav48000", 48000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8, 0, false},
                      Recording{"flac96000", 96000, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 9, -4, false},
                      // Noise that hides a few keys, so that many decisions are close calls.
                      Recording{"faint11025", 11025, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 0, true},
                      Recording{"faint8000", 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.4, 0, false},
                      Recording{"faint22050", 22050, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, -3.5, 0, false},
                      Recording{"faint44100", 44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, -6.5, 0, false},
                      Recording{"faint48000", 48000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, -6.8, 0, false}),
    [](const auto& test) { return std::string(test.param.name); });

// Without --keys, korvale-decode prints what an earlier build printed for the same recording,
// byte for byte (decode_results/plain_text.out and plain_json.out); each run has a settings
// store of its own, as the first run on a system has.
TEST(DecodeResultsWithoutKeys, AreThoseOfTheEarlierBuildByteForByte)
{
    tonegen::ToneOptions tones;
    tones.addNoise = 1;
    tones.snrDb = 12;
    tones.seed = 7;
    for (const char* name : {"plain_text", "plain_json"}) {
        SCOPED_TRACE(name);
        ScratchDirectory dir;
        std::filesystem::create_directories(dir.file("registry"));
        const std::string path = dir.file("plain.wav");
        ASSERT_TRUE(WriteSoundFile(path, MakeTones(tones, "0A2D96 112233 5AA5C3"), 1, 11025));
        std::vector<std::string> arguments{"--no-log", "--start-time", "2026-06-01T23:59:50Z", path};
        if (std::string(name) == "plain_json")
            arguments.insert(arguments.begin(), "--json");
        const ProgramResult run = RunProgram(Decoder, arguments, {{"KORVALE_REGISTRY", dir.file("registry")}});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string expected = ReadFileText((Fixtures / (std::string(name) + ".out")).string());
        EXPECT_EQ(run.out, expected);
        if (run.out != expected)
            std::ofstream(std::string(name) + ".actual", std::ios::binary) << run.out;
    }
}

} // namespace
