// The recordings libsndfile writes for us with 32-bit sizes in their headers: a
// short WAV a plain RIFF WAV, one announced past the 4 GiB a RIFF header counts
// an RF64 file with the true sizes, and never one whose sizes wrapped: an AIFF
// or AU file that long is refused before anything is written, more samples than
// announced before the limit. The long ones go to a virtual file that keeps
// only its first and last mebibytes (the rest of the audio is silence), so no
// disk holds 4 GiB.
#include "platform/audio/recording/sndfile_writer.h"

#include "support/file_text.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

using namespace platform;

namespace {

// A file of `length` bytes that keeps what is written to its first and last
// `Kept` bytes and reads as zeros in between.
class SparseFile {
public:
    static constexpr sf_count_t Kept = 1 << 20;

    explicit SparseFile(sf_count_t length) : length_(length), head_(Kept), tail_(Kept) {}

    static SF_VIRTUAL_IO& io()
    {
        static SF_VIRTUAL_IO io{
            [](void* user) { return self(user).end_; },
            [](sf_count_t offset, int whence, void* user) { return self(user).seek(offset, whence); },
            [](void* into, sf_count_t count, void* user) { return self(user).read(static_cast<char*>(into), count); },
            [](const void* from, sf_count_t count, void* user) {
                return self(user).write(static_cast<const char*>(from), count);
            },
            [](void* user) { return self(user).position_; },
        };
        return io;
    }

    sf_count_t end() const { return end_; }
    // As a file opened anew.
    void rewind() { position_ = 0; }

private:
    static SparseFile& self(void* user) { return *static_cast<SparseFile*>(user); }

    sf_count_t seek(sf_count_t offset, int whence)
    {
        position_ = whence == SEEK_SET ? offset : whence == SEEK_CUR ? position_ + offset : end_ + offset;
        return position_;
    }

    // Calls `each(byte in the file, place kept for it or nullptr)` over
    // [position, position + count).
    template <typename Each> void span(sf_count_t count, Each each)
    {
        for (sf_count_t i = 0; i < count; ++i) {
            const sf_count_t at = position_ + i;
            char* kept = at < Kept                     ? &head_[static_cast<std::size_t>(at)]
                : at >= length_ - Kept && at < length_ ? &tail_[static_cast<std::size_t>(at - (length_ - Kept))]
                                                       : nullptr;
            each(i, kept);
        }
    }

    sf_count_t write(const char* from, sf_count_t count)
    {
        if (position_ < Kept || position_ + count > length_ - Kept) // not wholly between the ends
            span(count, [&](sf_count_t i, char* kept) {
                if (kept)
                    *kept = from[i];
            });
        position_ += count;
        end_ = std::max(end_, position_);
        return count;
    }

    sf_count_t read(char* into, sf_count_t count)
    {
        count = std::max<sf_count_t>(0, std::min(count, end_ - position_));
        span(count, [&](sf_count_t i, char* kept) { into[i] = kept ? *kept : 0; });
        position_ += count;
        return count;
    }

    sf_count_t length_;
    sf_count_t position_ = 0;
    sf_count_t end_ = 0;
    std::vector<char> head_, tail_;
};

constexpr std::int64_t Marked = 1000; // samples at each end that are not silence

std::int16_t Mark(std::int64_t i) { return static_cast<std::int16_t>(static_cast<int>(i * 7919 % 65536) - 32768); }

TEST(SndfileWriter, AWavPastWhatARiffHeaderCountsIsRf64WithItsTrueSizes)
{
    constexpr std::int64_t Samples = 0x80000000ll + 5000; // 4 GiB and 10000 bytes of 16-bit mono
    constexpr sf_count_t Header = 4096;                   // room enough for libsndfile's header
    SparseFile file(Header + 2 * Samples);
    const SoundFileTarget target{"long.wav", "", 8000, 1, Samples};
    std::string error;
    const auto writer = CreateSndfileWriter(
        target, [&](SF_INFO& info) { return sf_open_virtual(&SparseFile::io(), SFM_WRITE, &info, &file); }, error);
    ASSERT_TRUE(writer) << error;
    const std::vector<std::int16_t> silence(1 << 20, 0);
    std::vector<std::int16_t> marks(Marked);
    const auto writeMarks = [&](std::int64_t from) {
        for (std::int64_t i = 0; i < Marked; ++i)
            marks[static_cast<std::size_t>(i)] = Mark(from + i);
        return writer->write(marks.data(), Marked);
    };
    ASSERT_TRUE(writeMarks(0)) << writer->error();
    for (std::int64_t done = Marked; done < Samples - Marked;) {
        const std::int64_t count =
            std::min<std::int64_t>(static_cast<std::int64_t>(silence.size()), Samples - Marked - done);
        ASSERT_TRUE(writer->write(silence.data(), count)) << writer->error();
        done += count;
    }
    ASSERT_TRUE(writeMarks(Samples - Marked)) << writer->error();
    ASSERT_TRUE(writer->finish()) << writer->error();
    ASSERT_LE(file.end() - 2 * Samples, Header);

    SF_INFO info{};
    file.rewind();
    SNDFILE* read = sf_open_virtual(&SparseFile::io(), SFM_READ, &info, &file);
    ASSERT_NE(read, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_RF64 | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.frames, Samples);
    EXPECT_EQ(info.samplerate, 8000);
    std::vector<std::int16_t> first(Marked), last(Marked), expectedFirst, expectedLast;
    for (std::int64_t i = 0; i < Marked; ++i) {
        expectedFirst.push_back(Mark(i));
        expectedLast.push_back(Mark(Samples - Marked + i));
    }
    EXPECT_EQ(sf_read_short(read, first.data(), Marked), Marked);
    EXPECT_EQ(first, expectedFirst);
    EXPECT_EQ(sf_seek(read, Samples - Marked, SEEK_SET), Samples - Marked);
    EXPECT_EQ(sf_read_short(read, last.data(), Marked), Marked);
    EXPECT_EQ(last, expectedLast);
    sf_close(read);
}

// Told fewer samples, the writer made a RIFF WAV, and refuses what would pass
// its limit.
TEST(SndfileWriter, AWavGivenMoreSamplesThanItsHeaderCountsRefusesThemBeforeTheLimit)
{
    constexpr std::int64_t Samples = 0x80000000ll;
    SparseFile file(4096 + 2 * Samples);
    std::string error;
    const auto writer = CreateSndfileWriter(
        {"long.wav", "", 8000, 1, 1000},
        [&](SF_INFO& info) { return sf_open_virtual(&SparseFile::io(), SFM_WRITE, &info, &file); }, error);
    ASSERT_TRUE(writer) << error;
    const std::vector<std::int16_t> silence(1 << 20, 0);
    std::int64_t written = 0;
    while (written < Samples && writer->write(silence.data(), static_cast<std::int64_t>(silence.size())))
        written += static_cast<std::int64_t>(silence.size());
    EXPECT_LT(written, Samples);
    EXPECT_EQ(writer->error(),
              "cannot write \"long.wav\": more samples than the "
              "1000 announced, past what its header counts");
    EXPECT_LE(file.end(), 0xFFFFFFFFll);
}

TEST(SndfileWriter, AnAiffOrAuFilePastWhatItsHeaderCountsIsRefusedBeforeAnythingIsWritten)
{
    ScratchDirectory dir;
    for (const std::string name : {"long.aiff", "long.au"}) {
        const std::string path = dir.file(name);
        std::string error;
        EXPECT_FALSE(CreateSoundFile({path, "", 8000, 1, 0x80000000ll}, error)) << name;
        EXPECT_EQ(error.rfind("cannot write \"" + path + "\": 2147483648 samples are more than the 4 GiB", 0), 0u)
            << error;
        EXPECT_FALSE(std::filesystem::exists(path)) << name;
    }
}

// Through the file libsndfile opens at the path, as korvale-tone writes it.
TEST(SndfileWriter, AShortWavIsAPlainRiffWav)
{
    ScratchDirectory dir;
    const std::string path = dir.file("short.wav");
    std::string error;
    const auto writer = CreateSoundFile({path, "", 11025, 2, 3000}, error);
    ASSERT_TRUE(writer) << error;
    std::vector<std::int16_t> samples(3000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = Mark(static_cast<std::int64_t>(i));
    ASSERT_TRUE(writer->write(samples.data(), 3000) && writer->finish()) << writer->error();
    const std::string bytes = ReadFileText(path);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    const auto riffSize = [&] {
        std::uint32_t size = 0;
        for (int i = 3; i >= 0; --i)
            size = size << 8 | static_cast<unsigned char>(bytes[4 + static_cast<std::size_t>(i)]);
        return size;
    }();
    EXPECT_EQ(riffSize, bytes.size() - 8);
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.frames, 3000);
    std::vector<std::int16_t> read(6000);
    EXPECT_EQ(sf_readf_short(file, read.data(), 3000), 3000);
    sf_close(file);
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_TRUE(read[2 * i] == samples[i] && read[2 * i + 1] == samples[i]) << i;
}

} // namespace
