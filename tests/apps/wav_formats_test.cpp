// korvale-decode on the WAV recordings of support/wav_fixtures.h, from a file and on standard
// input: its keys, frames, records, blocks and (at the capture rate) spectrum are those kept in
// wav_results/, which the Windows build's test (tests/windows/wav_formats_test.cpp) compares its
// own runs against. On a mismatch the results of this run are written beside the test program,
// as NAME.actual, to compare with the fixture.
#include "support/decode_results.h"
#include "support/file_text.h"
#include "support/run_program.h"
#include "support/scratch_directory.h"
#include "support/wav_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

const std::string Decoder = KORVALE_DECODE;
const std::filesystem::path Fixtures = KORVALE_WAV_RESULTS;

class WavFormats : public ::testing::TestWithParam<std::tuple<WavCase, bool>> {
protected:
    ProgramResult decode(const WavCase& recording, bool onStandardInput)
    {
        std::filesystem::create_directories(dir.file("registry"));
        std::filesystem::create_directories(dir.file("log"));
        std::vector<std::string> arguments{"--keys", "--log-dir", dir.file("log"), "--spectrum",
                                           dir.file("spectrum.csv")};
        const std::vector<std::pair<std::string, std::string>> environment{{"KORVALE_REGISTRY", dir.file("registry")}};
        const std::string bytes = WavFileBytes(recording);
        if (!onStandardInput) {
            const std::string path = dir.file("recording.wav");
            std::ofstream(path, std::ios::binary) << bytes;
            arguments.push_back(path);
            return RunProgram(Decoder, arguments, environment);
        }
        arguments.push_back("-");
        RunningProgram program(Decoder, arguments, environment, true);
        EXPECT_TRUE(program.write(bytes.data(), bytes.size()));
        return program.finish();
    }

    ScratchDirectory dir;
};

TEST_P(WavFormats, DecodeToTheKeptResults)
{
    const auto& [recording, onStandardInput] = GetParam();
    const ProgramResult run = decode(recording, onStandardInput);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string results = ComparableResults(run.out, ReadFileText(dir.file("spectrum.csv")),
                                                  LogText(dir.file("log")), recording.spectrumKept);
    EXPECT_EQ(Lines(results, "record ").size(), 2u) << "both frames must be decoded:\n" << results;
    const std::string expected = ReadFileText((Fixtures / (std::string(recording.name) + ".txt")).string());
    EXPECT_EQ(results, expected);
    if (results != expected)
        std::ofstream(std::string(recording.name) + ".actual", std::ios::binary) << results;
}

INSTANTIATE_TEST_SUITE_P(Recordings, WavFormats, ::testing::Combine(::testing::ValuesIn(WavCases), ::testing::Bool()),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name)
                                 + (std::get<1>(test.param) ? "_stdin" : "_file");
                         });

} // namespace
