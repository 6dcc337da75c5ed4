// The korvale program's command line, run as a child process.
#include "support/scratch_directory.h"
#include "support/sound_files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

Outcome RunKorvale(const std::string& arguments)
{
    ScratchDirectory directory;
    const std::string command = std::string(KORVALE_PROGRAM) + " " + arguments + " >" + directory.file("out") + " 2>"
        + directory.file("err") + " </dev/null";
    const int status = std::system(command.c_str());
    const auto read = [](const std::string& path) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(directory.file("out")), read(directory.file("err"))};
}

TEST(KorvaleProgram, HelpAndVersionGoToStandardOutput)
{
    const Outcome help = RunKorvale("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: korvale [options]"), std::string::npos);
    EXPECT_NE(help.out.find("--input FILE"), std::string::npos);
    EXPECT_EQ(RunKorvale("-h").out, help.out);
    const Outcome version = RunKorvale("-V");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "korvale (KORVALE) v1.1\n");
    EXPECT_EQ(RunKorvale("--version").out, version.out);
}

TEST(KorvaleProgram, UsageErrorsExitWithTwoAndSayWhat)
{
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"--bogus", "unknown option --bogus"},
        {"-x", "unknown option -x"},
        {"recording.wav", "unexpected argument \"recording.wav\""},
        {"--input", "option --input needs a value"},
        {"--log-dir", "option --log-dir needs a value"},
        {"--log-dir=", "the log directory must not be empty"},
        {"--input=", "the input file name must not be empty"},
        {"--help=yes", "option --help takes no value"},
        {"--language fr", "the language must be \"zh\" or \"en\", not \"fr\""},
        {"--input /nonexistent/none.wav", "cannot use /nonexistent/none.wav as an input"},
        {"--mqtt mqtt://user:pw@broker", "the MQTT URL must not hold a user or password"},
        {"--mqtt mqtt://broker --mqtt-user u --mqtt-password-file /nonexistent/pw",
         "cannot read the MQTT password file /nonexistent/pw"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunKorvale(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2) << c.arguments;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.arguments << ": " << outcome.err;
        EXPECT_TRUE(outcome.out.empty());
    }
}

TEST(KorvaleProgram, AFileThatIsNoRecordingIsRefusedBeforeTheWindowOpens)
{
    ScratchDirectory directory;
    const std::string path = directory.file("notes.txt");
    std::ofstream(path) << "not a recording\n";
    const Outcome outcome = RunKorvale("-i " + path + " -i " + path);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("cannot use " + path), std::string::npos) << outcome.err;
}

} // namespace
