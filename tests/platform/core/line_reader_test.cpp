// Lines read one at a time with a bound: what a file holds comes out line by line, and a file
// that never ends a line is refused at the bound, however large it is.
#include "platform/core/line_reader.h"

#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using Outcome = platform::LineReader::Outcome;

namespace {

struct Read {
    Outcome outcome;
    std::string line;
    bool operator==(const Read&) const = default;
};

void PrintTo(const Read& read, std::ostream* out)
{
    *out << static_cast<int>(read.outcome) << " \"" << read.line << '"';
}

// Everything the reader gives until the end, a refusal or a failure.
std::vector<Read> ReadAll(platform::LineReader& reader)
{
    std::vector<Read> reads;
    for (;;) {
        std::string line;
        const Outcome outcome = reader.next(line);
        reads.push_back({outcome, outcome == Outcome::Line || outcome == Outcome::LastLine ? line : ""});
        if (outcome != Outcome::Line && outcome != Outcome::LastLine)
            return reads;
    }
}

class LineReader : public testing::Test {
protected:
    std::unique_ptr<platform::LineReader> open(const std::string& text, std::size_t bound)
    {
        std::ofstream(scratch.file("text"), std::ios::binary) << text;
        std::string error;
        std::unique_ptr<platform::LineReader> reader = platform::LineReader::open(scratch.file("text"), bound, error);
        EXPECT_NE(reader, nullptr) << error;
        return reader;
    }

    ScratchDirectory scratch;
};

TEST_F(LineReader, GivesEachLineUpToTheBound)
{
    const struct {
        std::string text;
        std::vector<Read> reads;
    } cases[] = {
        {"", {{Outcome::End, ""}}},
        {"a\nbb\n", {{Outcome::Line, "a"}, {Outcome::Line, "bb"}, {Outcome::End, ""}}},
        {"a\r\n\nlast", {{Outcome::Line, "a\r"}, {Outcome::Line, ""}, {Outcome::LastLine, "last"}, {Outcome::End, ""}}},
        {"12345678\n", {{Outcome::Line, "12345678"}, {Outcome::End, ""}}},
        {"12345678", {{Outcome::LastLine, "12345678"}, {Outcome::End, ""}}},
        {"ok\n123456789\nnever read\n", {{Outcome::Line, "ok"}, {Outcome::TooLong, ""}}},
        {"123456789", {{Outcome::TooLong, ""}}},
    };
    for (const auto& c : cases) {
        const auto reader = open(c.text, 8);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(ReadAll(*reader), c.reads) << '"' << c.text << '"';
    }
}

TEST_F(LineReader, ManyLinesComeOutWholeAcrossItsReads)
{
    std::string text;
    std::vector<Read> expected;
    for (int i = 0; i < 50000; ++i) {
        const std::string line = "record " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), '.');
        text += line + "\n";
        expected.push_back({Outcome::Line, line});
    }
    expected.push_back({Outcome::End, ""});
    const auto reader = open(text, 100);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(ReadAll(*reader), expected);
}

TEST_F(LineReader, AHugeFileWithoutLineEndsIsRefusedAtTheBound)
{
    const std::string sparse = scratch.file("sparse");
    std::ofstream(sparse).close();
    std::filesystem::resize_file(sparse, std::uintmax_t{4} << 30); // 4 GiB of zero bytes, taking no disk
    std::string error;
    const auto reader = platform::LineReader::open(sparse, 4096, error);
    ASSERT_NE(reader, nullptr) << error;
    EXPECT_EQ(ReadAll(*reader), (std::vector<Read>{{Outcome::TooLong, ""}}));
}

TEST_F(LineReader, FailuresGiveTheSystemsReason)
{
    std::string error;
    EXPECT_EQ(platform::LineReader::open(scratch.file("missing"), 8, error), nullptr);
    EXPECT_FALSE(error.empty());
#ifndef _WIN32
    const auto directory = platform::LineReader::open(scratch.path().string(), 8, error);
    ASSERT_NE(directory, nullptr) << error;
    EXPECT_EQ(ReadAll(*directory), (std::vector<Read>{{Outcome::Failed, ""}}));
    EXPECT_EQ(directory->error(), "Is a directory");

    const auto zeros = platform::LineReader::open("/dev/zero", 4096, error);
    ASSERT_NE(zeros, nullptr) << error;
    EXPECT_EQ(ReadAll(*zeros), (std::vector<Read>{{Outcome::TooLong, ""}}));
#endif
}

} // namespace
