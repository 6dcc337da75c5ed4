// Whether two paths name one file, however they are spelled.
#include "platform/core/same_file.h"

#include "support/scratch_directory.h"

#ifndef _WIN32
#include "support/child_process.h"

#include <fcntl.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(SameFile, AnyNameOfAFileIsThatFile)
{
    const ScratchDirectory scratch;
    fs::create_directory(scratch.path() / "logs");
    const std::string log = scratch.file("logs/KORVALE20270102.csv");
    std::ofstream(log) << "Open";
    std::ofstream(scratch.file("other.csv")) << "Open";
    const struct {
        std::string a;
        std::string b;
        bool same;
    } cases[] = {
        {log, log, true},
        {log, scratch.file("logs/../logs/./KORVALE20270102.csv"), true},
        {log, scratch.file("other.csv"), false},
        {log, scratch.file("logs/KORVALE20270103.csv"), false},               // one not made yet
        {scratch.file("logs/new.csv"), scratch.file("logs/./new.csv"), true}, // neither made yet
        {scratch.file("logs/new.csv"), scratch.file("new.csv"), false},
        {scratch.file("none/new.csv"), scratch.file("none/new.csv"), false}, // nowhere to make it
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::SameFile(c.a, c.b), c.same) << c.a << " and " << c.b;
}

#ifndef _WIN32
TEST(SameFile, LinksLeadToTheFile)
{
    const ScratchDirectory scratch;
    const std::string log = scratch.file("KORVALE20270102.csv");
    std::ofstream(log) << "Open";
    fs::create_symlink(log, scratch.file("link.csv"));
    fs::create_hard_link(log, scratch.file("hard.csv"));
    EXPECT_TRUE(platform::SameFile(scratch.file("link.csv"), log));
    EXPECT_TRUE(platform::SameFile(log, scratch.file("hard.csv")));
}

TEST(IsStandardInput, IsTheFileStandardInputWasRedirectedFrom)
{
    const ScratchDirectory scratch;
    const std::string recording = scratch.file("recording.wav");
    std::ofstream(recording) << "RIFF";
    std::ofstream(scratch.file("other.wav")) << "RIFF";
    const ChildResult child = RunInChild([&] {
        const int file = ::open(recording.c_str(), O_RDONLY);
        if (file < 0 || ::dup2(file, STDIN_FILENO) < 0)
            return 2;
        return platform::IsStandardInput(scratch.file("./recording.wav"))
                && !platform::IsStandardInput(scratch.file("other.wav"))
            ? 0
            : 1;
    });
    EXPECT_EQ(child.exitCode, 0);
}
#endif

} // namespace
