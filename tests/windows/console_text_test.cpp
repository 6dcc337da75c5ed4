// Text beyond ASCII on Windows, where the system's own text is UTF-16: what the programs print
// shows as the same characters in a console (which holds characters, not bytes) and reaches a
// pipe as UTF-8, as on Linux; arguments and the paths they name are taken as they were typed.
#include "console_program.h"
#include "running_program.h"

#include "support/file_text.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The system's headers last, after every header of ours; then the settings a test stores there.
#include <windows.h>
#include "system_settings.h"

namespace {

const std::string Decoder = KORVALE_DECODE;
const std::string Tone = KORVALE_TONE;

// The programs share the settings in the system's registry: each test starts from none but a
// first parameter whose name holds a letter beyond ASCII ("Température"), with its units "°C".
class NonAsciiText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Brellmoor\\KORVALE");
        ASSERT_TRUE(StoreSystemSetting(L"ParameterName1", L"Temp\u00E9rature"));
        raw = dir.path() / "frames.raw";
        const ProgramResult tone = RunProgram(Tone, {"--gap", "300", raw.string(), "0A2D96"});
        ASSERT_EQ(tone.exitCode, 0) << tone.err;
    }
    void TearDown() override { ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Brellmoor\\KORVALE"); }

    // A path in the scratch directory from its UTF-8 name.
    std::filesystem::path inScratch(const std::string& utf8) const
    {
        return dir.path() / std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    }
    // A path, or what a console shows, in UTF-8.
    static std::string Utf8(const std::filesystem::path& path)
    {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }

    ScratchDirectory dir;
    std::filesystem::path raw;
};

TEST_F(NonAsciiText, AFramesNamesAndUnitsReachAPipeAsUtf8AndAConsoleAsTheirCharacters)
{
    const ProgramResult piped = RunProgram(Decoder, {"--no-log", "-"}, ReadFileText(raw));
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_NE(piped.out.find(" 0A2D96 Temp\xC3\xA9rature=23.04 \xC2\xB0"
                             "C, PA Power=5.091 W"),
              std::string::npos)
        << piped.out;

    const ConsoleRun shown = RunInConsole(Decoder, {"--no-log", "-"}, raw.wstring());
    ASSERT_EQ(shown.exitCode, 0) << shown.problem;
    EXPECT_NE(shown.shown.find(L" 0A2D96 Temp\u00E9rature=23.04 \u00B0C, PA Power=5.091 W"), std::wstring::npos)
        << "the console shows:\n"
        << Utf8(shown.shown);
}

// An argument beyond ASCII names the same file, and a message naming it names it whole, on a
// pipe and in a console.
TEST_F(NonAsciiText, ArgumentsAndThePathsTheyNameKeepTheirCharacters)
{
    const std::filesystem::path logDirectory = inScratch("\xE6\xB8\xA9\xE5\xBA\xA6 \xC2\xB0"
                                                         "C"); // "温度 °C"
    ASSERT_TRUE(std::filesystem::create_directory(logDirectory));
    const ProgramResult logged = RunProgram(Decoder, {"--log-dir", Utf8(logDirectory), "-"}, ReadFileText(raw));
    EXPECT_EQ(logged.exitCode, 0) << logged.err;
    std::vector<std::string> logs;
    for (const auto& entry : std::filesystem::directory_iterator(logDirectory))
        logs.push_back(ReadFileText(entry.path()));
    ASSERT_EQ(logs.size(), 1u) << "one daily log in the directory named";
    EXPECT_NE(logs[0].find(",UTC,Data   ,0A2D96,"), std::string::npos) << logs[0];

    const std::filesystem::path written = inScratch("\xE6\xB8\xA9\xE5\xBA\xA6.raw"); // "温度.raw"
    const ProgramResult tone = RunProgram(Tone, {"--gap", "300", Utf8(written), "0A2D96"});
    EXPECT_EQ(tone.exitCode, 0) << tone.err;
    EXPECT_EQ(ReadFileText(written), ReadFileText(raw));

    // A recording named so, decoded and stamped from its modification time.
    const std::string wav = Utf8(inScratch("\xE6\xB8\xA9\xE5\xBA\xA6.wav")); // "温度.wav"
    ASSERT_EQ(RunProgram(Tone, {"--gap", "300", wav, "0A2D96"}).exitCode, 0);
    const ProgramResult dated = RunProgram(Decoder, {"--no-log", "--start-time", "file", wav});
    EXPECT_EQ(dated.exitCode, 0) << dated.err;
    EXPECT_NE(dated.out.find(" 0A2D96 "), std::string::npos) << dated.out;
    EXPECT_NE(dated.err.find("is stamped from its modification time"), std::string::npos) << dated.err;

    const std::string missing = Utf8(inScratch("\xE4\xB8\x8D\xE5\x9C\xA8")); // "不在": no such directory
    const ProgramResult refused = RunProgram(Decoder, {"--log-dir", missing, "-"}, ReadFileText(raw));
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find(missing), std::string::npos) << refused.err;

    const ConsoleRun shown = RunInConsole(Decoder, {"--log-dir", missing, "-"}, raw.wstring());
    EXPECT_EQ(shown.exitCode, refused.exitCode) << shown.problem;
    EXPECT_NE(shown.shown.find(inScratch("\xE4\xB8\x8D\xE5\x9C\xA8").wstring()), std::wstring::npos)
        << "the console shows:\n"
        << Utf8(shown.shown);
}

} // namespace
