// Numbers in the programs as a user meets them: a numeric option that is not a number is a
// usage error naming the option and the text, and a stored setting that is not a number is
// told once on the error stream and left as it is.
#include "support/file_text.h"
#include "support/run_program.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string Decoder = KORVALE_DECODE;
const std::string Tone = KORVALE_TONE;

std::string ProgramName(const std::string& path) { return fs::path(path).filename().string(); }

class ProgramNumbers : public ::testing::Test {
protected:
    ProgramNumbers() { fs::create_directories(key); }

    ProgramResult run(const std::string& program, const std::vector<std::string>& arguments) const
    {
        return RunProgram(program, arguments, {{"KORVALE_REGISTRY", dir.file("registry")}});
    }

    ScratchDirectory dir;
    const fs::path key = dir.file("registry/HKEY_LOCAL_MACHINE/Software/Brellmoor/KORVALE");
};

TEST_F(ProgramNumbers, ANumericOptionThatIsNotANumberIsAUsageErrorNamingTheOptionAndTheText)
{
    const std::string output = dir.file("out.wav");
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        std::string option;
        std::string text;
    };
    std::vector<Case> cases = {
        {Decoder, {"--threshold", "9x", "in.wav"}, "--threshold", "9x"},
        {Decoder, {"--rate", "11025abc", "-"}, "--rate", "11025abc"},
        {Decoder, {"-t", "1,5", "in.wav"}, "-t", "1,5"},
        {Decoder, {"--threshold=+-8", "in.wav"}, "--threshold", "+-8"},
        {Tone, {"--gap", "6q", output, "0A"}, "--gap", "6q"},
        {Tone, {"--rate", "11025abc", output, "0A"}, "--rate", "11025abc"},
        {Tone, {"--level", "+-3", output, "0A"}, "--level", "+-3"},
        {Tone, {"--snr", "inf", output, "0A"}, "--snr", "inf"},
        {Tone, {"--twist", "2e400", output, "0A"}, "--twist", "2e400"},
        {Tone, {"--offset", "1,5", output, "0A"}, "--offset", "1,5"},
    };
#ifdef KORVALE_PLOT
    for (const char* gap : {"6q", "1,5", "nan"})
        cases.push_back({KORVALE_PLOT, {"--gap", gap, "--csv", "-", dir.path().string()}, "--gap", gap});
#endif
    for (const Case& c : cases) {
        const std::string name = ProgramName(c.program);
        SCOPED_TRACE(name + " " + c.option + " " + c.text);
        const ProgramResult result = run(c.program, c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        const std::vector<std::string> lines = Lines(result.err);
        ASSERT_EQ(lines.size(), 2u) << result.err;
        EXPECT_EQ(lines[0].rfind(name + ": option " + c.option + ": ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("not \"" + c.text + "\""), std::string::npos) << lines[0];
        EXPECT_EQ(lines[1], "Try '" + name + " --help'.");
        EXPECT_FALSE(fs::exists(output)) << "nothing is written";
    }
}

// The three programs read the parameter table the window keeps; each says once what it does
// with an offset stored as "abc", and none writes over it.
TEST_F(ProgramNumbers, AStoredOffsetThatIsNotANumberIsToldOnceAndLeftAsItIs)
{
    std::ofstream(key / "ParameterOffset1") << "abc";
    const fs::file_time_type stored = fs::last_write_time(key / "ParameterOffset1") - std::chrono::hours(24);
    fs::last_write_time(key / "ParameterOffset1", stored);
    const std::string recording = dir.file("frames.wav");
    const std::string logs = dir.file("logs");
    fs::create_directories(logs);

    struct Run {
        std::string program;
        std::vector<std::string> arguments;
        std::string printed; // a part of standard output
    };
    std::vector<Run> runs = {
        {Tone, {"--gap", "5600", "--values", "-49.69,5.091,-102.5", recording}, ""}, // the bytes of 0A2D96
        {Decoder,
         {"--log-dir", logs, recording},
         "0A2D96 PA Temp=-49.69 \xC2\xB0"
         "C"},
    };
#ifdef KORVALE_PLOT
    runs.push_back({KORVALE_PLOT, {"--csv", "-", logs}, ",0A2D96,-49.69,"});
#endif
    for (const Run& r : runs) {
        const std::string name = ProgramName(r.program);
        SCOPED_TRACE(name);
        const ProgramResult result = run(r.program, r.arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find(r.printed), std::string::npos) << result.out;
        EXPECT_EQ(Lines(result.err, "ParameterOffset1"),
                  std::vector<std::string>{name
                                           + ": Could not use the setting ParameterOffset1 (\"abc\" is not a number: 0 "
                                             "applies for this run); the stored text is kept until a new value is "
                                             "saved"})
            << result.err;
        EXPECT_EQ(ReadFileText((key / "ParameterOffset1").string()), "abc");
        EXPECT_EQ(fs::last_write_time(key / "ParameterOffset1"), stored);
        EXPECT_TRUE(fs::exists(key / "ParameterMultiplier1")) << "a missing setting still gets its default";
    }
}

} // namespace
