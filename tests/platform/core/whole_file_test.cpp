#include "platform/core/whole_file.h"

#ifdef _WIN32
#include "platform/core/win32/windows_error.h"
#endif

#include "support/file_text.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class WholeFile : public testing::Test {
protected:
    ScratchDirectory scratch;
    std::string bytes = "left over";
    std::string error;
};

TEST_F(WholeFile, WritesAndReadsBackEveryByte)
{
    const std::string content("a\r\nb\0c\xff", 7);
    ASSERT_TRUE(platform::WriteWholeFile(scratch.file("out"), content, error)) << error;
    EXPECT_EQ(ReadFileText(scratch.file("out")), content);
    ASSERT_TRUE(platform::ReadWholeFile(scratch.file("out"), bytes, error)) << error;
    EXPECT_EQ(bytes, content);
}

TEST_F(WholeFile, WritingReplacesALongerFile)
{
    std::ofstream(scratch.file("out")) << "a much longer text than the new one";
    ASSERT_TRUE(platform::WriteWholeFile(scratch.file("out"), "short", error)) << error;
    EXPECT_EQ(ReadFileText(scratch.file("out")), "short");
}

TEST_F(WholeFile, ReadingAnEmptyFileGivesNoBytes)
{
    std::ofstream{scratch.file("empty")};
    ASSERT_TRUE(platform::ReadWholeFile(scratch.file("empty"), bytes, error)) << error;
    EXPECT_EQ(bytes, "");
}

TEST_F(WholeFile, FailuresGiveTheSystemsReason)
{
    struct Case {
        bool read;
        std::string path;
        std::string reason;
    };
#ifdef _WIN32
    const std::string missing = platform::WindowsErrorText(2), noPath = platform::WindowsErrorText(3),
                      directory = platform::WindowsErrorText(5); // not found, no such path, access denied
#else
    const std::string missing = "No such file or directory", noPath = missing, directory = "Is a directory";
#endif
    const Case cases[] = {
        {true, scratch.file("missing"), missing},
        {true, scratch.path().string(), directory},
        {false, scratch.file("missing/out"), noPath},
        {false, scratch.path().string(), directory},
    };
    for (const Case& c : cases) {
        error.clear();
        const bool done = c.read ? platform::ReadWholeFile(c.path, bytes, error)
                                 : platform::WriteWholeFile(c.path, "x", error);
        EXPECT_FALSE(done) << c.path;
        EXPECT_EQ(error, c.reason) << c.path;
    }
}

} // namespace
