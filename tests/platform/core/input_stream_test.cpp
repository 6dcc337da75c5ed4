// Reading a pipe in bounded waits: the bytes as they come, silence as NotYet, then the end.
#include "platform/core/input_stream.h"

#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <string>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Both ends of a C runtime pipe, closed at the end of the scope unless handed on.
struct Pipe {
    Pipe()
    {
#ifdef _WIN32
        ok = ::_pipe(ends, 4096, _O_BINARY) == 0;
#else
        ok = ::pipe(ends) == 0;
#endif
    }
    ~Pipe()
    {
        for (int end : ends)
            if (end >= 0)
                ::close(end);
    }
    bool write(const std::string& bytes) const
    {
        return ::write(ends[1], bytes.data(), static_cast<unsigned>(bytes.size())) == static_cast<int>(bytes.size());
    }
    void closeWriteEnd()
    {
        ::close(ends[1]);
        ends[1] = -1;
    }
    int readEnd() const { return ends[0]; }
    int ends[2] = {-1, -1};
    bool ok = false;
};

// Everything the stream gives until its end or a read that fails.
std::string ReadToEnd(InputStream& stream)
{
    std::string all;
    unsigned char buffer[7]; // smaller than what waits, so that it comes in pieces
    for (;;) {
        const std::int64_t got = stream.read(buffer, sizeof buffer, 10s);
        if (got == InputStream::NotYet)
            continue;
        if (got <= 0)
            return all;
        all.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
    }
}

TEST(InputStream, GivesThePipesBytesThenItsEnd)
{
    Pipe pipe;
    ASSERT_TRUE(pipe.ok);
    const auto stream = DescriptorInputStream(pipe.readEnd(), false);
    ASSERT_TRUE(pipe.write("first piece, "));
    unsigned char buffer[64];
    const std::int64_t got = stream->read(buffer, sizeof buffer, 10s);
    ASSERT_GT(got, 0);
    std::string all(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
    ASSERT_TRUE(pipe.write("second piece"));
    pipe.closeWriteEnd();
    all += ReadToEnd(*stream);
    EXPECT_EQ(all, "first piece, second piece");
    EXPECT_EQ(stream->read(buffer, sizeof buffer, 10s), 0) << "the end stays the end";
}

TEST(InputStream, ASilentPipeIsNotYetAndNothingIsLost)
{
    Pipe pipe;
    ASSERT_TRUE(pipe.ok);
    const auto stream = DescriptorInputStream(pipe.readEnd(), false);
    unsigned char buffer[16];
    EXPECT_EQ(stream->read(buffer, sizeof buffer, 1ms), InputStream::NotYet);
    ASSERT_TRUE(pipe.write("late"));
    pipe.closeWriteEnd();
    EXPECT_EQ(ReadToEnd(*stream), "late");
}

TEST(InputStream, AFileIsReadWholeAndAMissingOneIsRefused)
{
    ScratchDirectory dir;
    constexpr char content[] = "\x00\x01\xFF\r\n\x1A raw bytes, no text translation";
    const std::string bytes(content, sizeof content - 1);
    std::ofstream(dir.file("in.raw"), std::ios::binary) << bytes;
    std::string error;
    const auto stream = OpenInputStream(dir.file("in.raw"), error);
    ASSERT_TRUE(stream) << error;
    EXPECT_EQ(ReadToEnd(*stream), bytes);
    EXPECT_FALSE(OpenInputStream(dir.file("missing.raw"), error));
    EXPECT_FALSE(error.empty());
}

} // namespace
