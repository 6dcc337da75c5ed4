// korvale-decode.exe on WAV recordings, read through winmm's mmio functions: the recordings of
// support/wav_fixtures.h from a file and on standard input give the results the Linux build
// gives (tests/apps/wav_results/, which tests/apps/wav_formats_test.cpp checks there); a WAV
// file that korvale-tone.exe writes decodes; the time in a bext chunk starts the timeline; and what
// this build cannot read is refused, naming the input and the reason.
#include "running_program.h"

#include "support/decode_results.h"
#include "support/file_text.h"
#include "support/scratch_directory.h"
#include "support/wav_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

// The system's headers last, after every header of ours.
#include <windows.h>

namespace {

const std::string Decoder = KORVALE_DECODE;
const std::string Tone = KORVALE_TONE;
const std::filesystem::path Fixtures = KORVALE_WAV_RESULTS;

// Each test starts from a machine with no settings, so that the default parameter table applies.
void ForgetTheSettings() { ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Brellmoor\\KORVALE"); }

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// `file` with `chunk` (its id and data) put first after "WAVE", the RIFF size mended.
std::string WithChunkFirst(const std::string& file, const std::string& chunk)
{
    std::string bytes = file.substr(0, 12) + chunk + file.substr(12);
    const auto riffSize = static_cast<std::uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + static_cast<std::size_t>(i)] = static_cast<char>((riffSize >> (8 * i)) & 0xFF);
    return bytes;
}

class WavFormats : public ::testing::TestWithParam<std::tuple<WavCase, bool>> {
protected:
    void SetUp() override { ForgetTheSettings(); }

    ProgramResult decode(const WavCase& recording, bool onStandardInput)
    {
        std::filesystem::create_directories(dir.file("log"));
        std::vector<std::string> arguments{"--keys", "--log-dir", dir.file("log"), "--spectrum",
                                           dir.file("spectrum.csv")};
        const std::string bytes = WavFileBytes(recording);
        if (onStandardInput) {
            arguments.push_back("-");
            return RunProgram(Decoder, arguments, bytes);
        }
        WriteFile(dir.file("recording.wav"), bytes);
        arguments.push_back(dir.file("recording.wav"));
        return RunProgram(Decoder, arguments);
    }

    ScratchDirectory dir;
};

TEST_P(WavFormats, DecodeAsTheLinuxBuildDecodesThem)
{
    const auto& [recording, onStandardInput] = GetParam();
    const ProgramResult run = decode(recording, onStandardInput);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string results = ComparableResults(run.out, ReadFileText(dir.file("spectrum.csv")),
                                                  LogText(dir.file("log")), recording.spectrumKept);
    const std::string expected = ReadFileText((Fixtures / (std::string(recording.name) + ".txt")).string());
    ASSERT_NE(expected, "") << "the Linux build's results of " << recording.name;
    EXPECT_EQ(results, expected);
}

INSTANTIATE_TEST_SUITE_P(Recordings, WavFormats, ::testing::Combine(::testing::ValuesIn(WavCases), ::testing::Bool()),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name)
                                 + (std::get<1>(test.param) ? "_stdin" : "_file");
                         });

class WavInputs : public ::testing::Test {
protected:
    void SetUp() override { ForgetTheSettings(); }
    ScratchDirectory dir;
};

// The first frame's text and values with the parameter table a fresh machine stores.
const std::string FirstFrame = " 0A2D96 PA Temp=23.04 \xC2\xB0"
                               "C, PA Power=5.091 W, RSSI=-102.5 dBm";

// On standard input: korvale_programs_test.cpp's WindowsPrograms.AWavOnStandardInputIsDecodedAsARecording.
TEST_F(WavInputs, AWavFileThatToneWritesIsDecoded)
{
    const std::string path = dir.file("tone.wav");
    const ProgramResult tone = RunProgram(Tone, {"-r", "22050", path, "0A2D96"});
    ASSERT_EQ(tone.exitCode, 0) << tone.err;
    const ProgramResult file = RunProgram(Decoder, {"--no-log", path});
    EXPECT_EQ(file.exitCode, 0) << file.err;
    EXPECT_EQ(Lines(file.out).size(), 1u) << file.out;
    EXPECT_NE(file.out.find(FirstFrame), std::string::npos) << file.out;
}

// --start-time file takes the bext chunk's origination date and time: the frames after
// midnight go to the next day's log.
TEST_F(WavInputs, TheOriginationInABextChunkStartsTheTimeline)
{
    std::string bext(602, '\0');
    bext.replace(320, 18, "2026-06-0123:59:55");
    std::string chunk = "bext";
    for (int i = 0; i < 4; ++i)
        chunk.push_back(static_cast<char>((bext.size() >> (8 * i)) & 0xFF));
    WriteFile(dir.file("dated.wav"), WithChunkFirst(WavFileBytes(WavCases[0]), chunk + bext));
    const ProgramResult run =
        RunProgram(Decoder, {"--log-dir", dir.path().string(), "--start-time", "file", dir.file("dated.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("2026-06-01T23:59:55"), std::string::npos) << run.err;
    EXPECT_EQ(Lines(ReadFileText(dir.file("KORVALE20260601.csv")), ",UTC,Data").size(), 0u);
    EXPECT_EQ(Lines(ReadFileText(dir.file("KORVALE20260602.csv")), ",UTC,Data").size(), 2u);
}

TEST_F(WavInputs, WhatThisBuildCannotReadIsRefusedNamingTheInputAndTheReason)
{
    const std::string good = WavFileBytes(WavCases[0]);
    std::string adpcm = good; // the format tag of IMA ADPCM
    adpcm[20] = 0x11;
    std::string twelveBits = good;
    twelveBits[34] = 12;
    std::string oddRate = good; // 44056 Hz: no ratio of small terms to the capture rate
    oddRate.replace(24, 4, std::string("\x18\xAC\x00\x00", 4));
    const std::string noData = WithChunkFirst(good.substr(0, 36), std::string());
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"text.wav", "not a recording at all\n", "it is not a WAV file (its header is not RIFF WAVE)"},
        {"flac.wav", std::string("fLaC\0\0\0\x22", 8) + std::string(40, '\0'), "it is not a WAV file"},
        {"adpcm.wav", adpcm, "its audio is IMA ADPCM"},
        {"twelve.wav", twelveBits, "its audio is 12-bit PCM"},
        {"rate.wav", oddRate, "this build has no resampler"},
        {"short.wav", good.substr(0, 28), "its fmt chunk is cut short"},
        {"nodata.wav", noData, "its header is cut short: it has no data chunk"},
        {"nofmt.wav", good.substr(0, 12), "its header is cut short: it has no fmt chunk"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        WriteFile(path, c.bytes);
        const ProgramResult file = RunProgram(Decoder, {"--no-log", path});
        EXPECT_EQ(file.exitCode, 1) << c.name;
        EXPECT_NE(file.err.find("\"" + path + "\": " + c.reason), std::string::npos) << file.err;
        EXPECT_EQ(file.out, "");
        if (c.bytes.rfind("RIFF", 0) != 0 && c.bytes.rfind("fLaC", 0) != 0)
            continue; // on a stream, anything else is raw PCM
        const ProgramResult stream = RunProgram(Decoder, {"--no-log", "-"}, c.bytes);
        EXPECT_EQ(stream.exitCode, 1) << c.name;
        EXPECT_NE(stream.err.find("\"standard input\": " + std::string(c.reason)), std::string::npos) << stream.err;
    }
    const ProgramResult missing = RunProgram(Decoder, {"--no-log", dir.file("none.wav")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("Cannot open recording \"" + dir.file("none.wav") + "\": No such file"),
              std::string::npos)
        << missing.err;
}

} // namespace
