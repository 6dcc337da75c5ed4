// What the tests of korvale-decode share: the programs, recordings of frames, the log's records
// and a run in a scratch directory with a settings store of its own.
#pragma once

#include "support/file_text.h"
#include "support/run_program.h"
#include "support/scratch_directory.h"
#include "tonegen/tone_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

const std::string Decoder = KORVALE_DECODE;
const std::string Tone = KORVALE_TONE;

// Frames with more than 5 s of silence before each, as a station sends them.
inline tonegen::ToneOptions Tones(int rate, bool noise)
{
    tonegen::ToneOptions options;
    options.sampleRate = rate;
    options.frameGapMs = 5600;
    options.addNoise = noise ? 1 : 0;
    options.snrDb = 12;
    return options;
}

// The log's Data records with their time stamps cut off.
inline std::vector<std::string> DataRecords(const std::string& directory)
{
    std::vector<std::string> records;
    for (const std::string& line : Lines(ReadFileText(LogFile(directory)), ",UTC,Data   ,"))
        records.push_back(line.substr(line.find(",UTC,") + 5));
    return records;
}

class DecoderRun : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(registry()); }

    std::string registry() const { return dir.file("registry"); }
    std::vector<std::pair<std::string, std::string>> environment() const { return {{"KORVALE_REGISTRY", registry()}}; }

    void storeSetting(const std::string& name, const std::string& text) const
    {
        const std::string key = registry() + "/HKEY_LOCAL_MACHINE/Software/Brellmoor/KORVALE";
        std::filesystem::create_directories(key);
        std::ofstream(key + "/" + name) << text;
    }

    ProgramResult decode(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {"--log-dir", dir.path().string()});
        return RunProgram(Decoder, arguments, environment());
    }

    ScratchDirectory dir;
};
