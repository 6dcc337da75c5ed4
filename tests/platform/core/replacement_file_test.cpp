// Whole-file outputs: written beside the target and put in its place only when complete.
#include "platform/core/replacement_file.h"
#include "platform/core/whole_file.h"

#ifdef _WIN32
#include "platform/core/win32/windows_error.h"
#else
#include "support/child_process.h"

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#endif

#include "support/file_text.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

class ReplacementFile : public testing::Test {
protected:
    std::string target() const { return scratch.file("chart.svg"); }
    // Every name in the directory: no temporary file may be left behind.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(scratch.path()))
            found.push_back(entry.path().filename().string());
        return found;
    }

    ScratchDirectory scratch;
    std::string error;
};

TEST_F(ReplacementFile, WritesEveryByteAndReplacesALongerFile)
{
    std::ofstream(target()) << "a much longer text than the new one";
    const std::string content("a\r\nb\0c\xff", 7);
    ASSERT_TRUE(platform::WriteWholeFile(target(), content, error)) << error;
    EXPECT_EQ(ReadFileText(target()), content);
    EXPECT_EQ(names(), std::vector<std::string>{"chart.svg"});
}

TEST_F(ReplacementFile, TheTargetKeepsItsOldContentUntilTheCommit)
{
    std::ofstream(target()) << "the good chart";
    {
        const std::unique_ptr<platform::ReplacementFile> file = platform::ReplacementFile::create(target(), error);
        ASSERT_NE(file, nullptr) << error;
        ASSERT_TRUE(file->write(std::string(200000, 'x'))); // more than is buffered
        EXPECT_EQ(ReadFileText(target()), "the good chart");
        EXPECT_EQ(names().size(), 2u) << "the temporary file lies beside the target";
    } // an interrupted run: never committed
    EXPECT_EQ(ReadFileText(target()), "the good chart");
    EXPECT_EQ(names(), std::vector<std::string>{"chart.svg"});

    const std::unique_ptr<platform::ReplacementFile> file = platform::ReplacementFile::create(target(), error);
    ASSERT_NE(file, nullptr) << error;
    file->write("the new chart");
    ASSERT_TRUE(file->commit(error)) << error;
    EXPECT_EQ(ReadFileText(target()), "the new chart");
    EXPECT_EQ(names(), std::vector<std::string>{"chart.svg"});
}

TEST_F(ReplacementFile, FailuresGiveTheSystemsReason)
{
#ifdef _WIN32
    const std::string noPath = platform::WindowsErrorText(3), directory = platform::WindowsErrorText(5);
#else
    const std::string noPath = "No such file or directory", directory = "Is a directory";
#endif
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {scratch.file("missing/out"), noPath},
        {scratch.path().string(), directory},
    };
    for (const auto& c : cases) {
        error.clear();
        EXPECT_FALSE(platform::WriteWholeFile(c.path, "x", error)) << c.path;
        EXPECT_EQ(error, c.reason) << c.path;
    }
}

#ifndef _WIN32
// A directory removed while the output is written: the rename finds nowhere to go.
TEST_F(ReplacementFile, AFolderRemovedBeforeTheCommitIsToldWithTheReason)
{
    fs::create_directory(scratch.path() / "out");
    const std::unique_ptr<platform::ReplacementFile> file =
        platform::ReplacementFile::create(scratch.file("out/spectrum.csv"), error);
    ASSERT_NE(file, nullptr) << error;
    file->write("0,0,0\n");
    fs::remove_all(scratch.path() / "out");
    EXPECT_FALSE(file->commit(error));
    EXPECT_EQ(error, "No such file or directory");
}

// The file-size limit stands in for a full disk.
TEST_F(ReplacementFile, AFullDiskLeavesTheOldFileAndNoTemporaryFile)
{
    std::ofstream(target()) << "the good chart";
    const ChildResult child = RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string reason;
        const bool written = platform::WriteWholeFile(target(), std::string(100000, 'x'), reason);
        return !written && reason == std::strerror(EFBIG) ? 0 : 1;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 0) << "the write failed with EFBIG";
    EXPECT_EQ(ReadFileText(target()), "the good chart");
    EXPECT_EQ(names(), std::vector<std::string>{"chart.svg"});
}

TEST_F(ReplacementFile, ALinkStaysALinkAndTheFileKeepsItsPermissions)
{
    const std::string real = scratch.file("real.svg");
    std::ofstream(real) << "old";
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::create_symlink(real, target());
    ASSERT_TRUE(platform::WriteWholeFile(target(), "new", error)) << error;
    EXPECT_TRUE(fs::is_symlink(target()));
    EXPECT_EQ(ReadFileText(real), "new");
    struct stat status {};
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// Something that is not a regular file is written directly: there is no file to replace.
TEST_F(ReplacementFile, AFifoIsWrittenDirectly)
{
    ASSERT_EQ(::mkfifo(target().c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadFileText(target()); });
    const bool written = platform::WriteWholeFile(target(), "through the pipe", error);
    reader.join();
    EXPECT_TRUE(written) << error;
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(target()));
}
#endif

} // namespace
