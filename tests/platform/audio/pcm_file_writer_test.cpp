// Raw and WAV files and streams written without libsndfile, checked byte by byte.
#include "platform/audio/recording/pcm_file_writer.h"

#include "support/file_text.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <vector>

using namespace platform;

namespace {

std::uint32_t LittleEndianAt(const std::string& bytes, std::size_t at, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// Samples past 4096 cross a piece of the writer; the extremes show the byte order.
std::vector<std::int16_t> Samples()
{
    std::vector<std::int16_t> samples(5000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<int>(i * 37 % 65536) - 32768);
    samples[1] = 32767;
    samples[2] = -32768;
    samples[3] = 0x0102;
    return samples;
}

void ExpectSamples(const std::string& bytes, std::size_t from, const std::vector<std::int16_t>& samples)
{
    ASSERT_EQ(bytes.size(), from + 2 * samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(static_cast<std::int16_t>(LittleEndianAt(bytes, from + 2 * i, 2)), samples[i]) << "sample " << i;
}

bool WriteInPieces(SoundFileWriter& writer, const std::vector<std::int16_t>& samples)
{
    const std::size_t first = 3;
    return writer.write(samples.data(), first)
        && writer.write(samples.data() + first, static_cast<std::int64_t>(samples.size() - first))
        && writer.write(samples.data(), 0) && writer.finish();
}

TEST(PcmFileWriter, RawHoldsTheSamplesLittleEndianAndNothingElse)
{
    ScratchDirectory dir;
    std::string error;
    const auto writer = PcmFileWriter::create(dir.file("out.raw"), PcmContainer::Raw, 8000, 1, 5000, error);
    ASSERT_TRUE(writer) << error;
    const std::vector<std::int16_t> samples = Samples();
    ASSERT_TRUE(WriteInPieces(*writer, samples)) << writer->error();
    ExpectSamples(ReadFileText(dir.file("out.raw")), 0, samples);
}

TEST(PcmFileWriter, WavHasAPcmHeaderWithTheRateAndTheSizes)
{
    ScratchDirectory dir;
    std::string error;
    const auto writer = PcmFileWriter::create(dir.file("out.wav"), PcmContainer::Wav, 22050, 1, 5000, error);
    ASSERT_TRUE(writer) << error;
    const std::vector<std::int16_t> samples = Samples();
    ASSERT_TRUE(WriteInPieces(*writer, samples)) << writer->error();
    const std::string bytes = ReadFileText(dir.file("out.wav"));
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(LittleEndianAt(bytes, 4, 4), 36 + 2 * samples.size());
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(LittleEndianAt(bytes, 16, 4), 16u);    // the format chunk's size
    EXPECT_EQ(LittleEndianAt(bytes, 20, 2), 1u);     // PCM
    EXPECT_EQ(LittleEndianAt(bytes, 22, 2), 1u);     // one channel
    EXPECT_EQ(LittleEndianAt(bytes, 24, 4), 22050u); // frames per second
    EXPECT_EQ(LittleEndianAt(bytes, 28, 4), 44100u); // bytes per second
    EXPECT_EQ(LittleEndianAt(bytes, 32, 2), 2u);     // bytes per frame
    EXPECT_EQ(LittleEndianAt(bytes, 34, 2), 16u);    // bits per sample
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(LittleEndianAt(bytes, 40, 4), 2 * samples.size());
    ExpectSamples(bytes, 44, samples);
}

TEST(PcmFileWriter, EachSampleGoesToEveryChannel)
{
    for (const PcmContainer container : {PcmContainer::Raw, PcmContainer::Wav}) {
        ScratchDirectory dir;
        std::string error;
        const auto writer = PcmFileWriter::create(dir.file("out"), container, 48000, 3, 5000, error);
        ASSERT_TRUE(writer) << error;
        const std::vector<std::int16_t> samples = Samples();
        ASSERT_TRUE(WriteInPieces(*writer, samples)) << writer->error();
        std::vector<std::int16_t> frames;
        for (const std::int16_t sample : samples)
            frames.insert(frames.end(), 3, sample);
        const std::string bytes = ReadFileText(dir.file("out"));
        const std::size_t data = container == PcmContainer::Wav ? 44 : 0;
        ExpectSamples(bytes, data, frames);
        if (container == PcmContainer::Raw)
            continue;
        EXPECT_EQ(LittleEndianAt(bytes, 22, 2), 3u);                 // channels
        EXPECT_EQ(LittleEndianAt(bytes, 28, 4), 48000u * 6);         // bytes per second
        EXPECT_EQ(LittleEndianAt(bytes, 32, 2), 6u);                 // bytes per frame
        EXPECT_EQ(LittleEndianAt(bytes, 40, 4), 6 * samples.size()); // data bytes
    }
}

TEST(PcmFileWriter, AnEmptyWavIsStillWhole)
{
    ScratchDirectory dir;
    std::string error;
    const auto writer = PcmFileWriter::create(dir.file("empty.wav"), PcmContainer::Wav, 11025, 1, 0, error);
    ASSERT_TRUE(writer && writer->finish()) << error;
    const std::string bytes = ReadFileText(dir.file("empty.wav"));
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(LittleEndianAt(bytes, 4, 4), 36u);
    EXPECT_EQ(LittleEndianAt(bytes, 40, 4), 0u);
}

TEST(PcmFileWriter, AFileThatCannotBeCreatedIsNamedInTheError)
{
    ScratchDirectory dir;
    std::string error;
    const std::string path = dir.file("no-such-directory/out.wav");
    EXPECT_FALSE(PcmFileWriter::create(path, PcmContainer::Wav, 11025, 1, 0, error));
    EXPECT_NE(error.find("cannot write \"" + path + "\": "), std::string::npos) << error;
}

// A stream the writer does not own: a file of the test's, opened as standard output would be.
class StreamFile {
public:
    StreamFile() : file_(std::fopen(dir_.file("stream").c_str(), "wb")) {}
    ~StreamFile() { close(); }
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    std::FILE* stream() const { return file_; }
    // What reached the file; the stream is closed first.
    std::string bytes()
    {
        close();
        return ReadFileText(dir_.file("stream"));
    }

private:
    void close()
    {
        if (file_)
            std::fclose(file_);
        file_ = nullptr;
    }

    ScratchDirectory dir_;
    std::FILE* file_;
};

// A stream cannot go back: the header holds the announced sizes before any sample, and the
// stream is left open for its owner.
TEST(PcmFileWriter, AStreamsWavHeaderComesFirstWithTheAnnouncedSizes)
{
    StreamFile file;
    ASSERT_TRUE(file.stream());
    const std::vector<std::int16_t> samples = Samples();
    std::string error;
    const auto writer = PcmFileWriter::createOnStream(file.stream(), "the stream", PcmContainer::Wav, 8000, 1,
                                                      static_cast<std::int64_t>(samples.size()), error);
    ASSERT_TRUE(writer) << error;
    ASSERT_TRUE(WriteInPieces(*writer, samples)) << writer->error();
    EXPECT_NE(std::fputc('!', file.stream()), EOF) << "the stream is still open";
    const std::string bytes = file.bytes();
    ASSERT_EQ(bytes.size(), 44 + 2 * samples.size() + 1);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(LittleEndianAt(bytes, 4, 4), 36 + 2 * samples.size());
    EXPECT_EQ(LittleEndianAt(bytes, 24, 4), 8000u);
    EXPECT_EQ(LittleEndianAt(bytes, 40, 4), 2 * samples.size());
    ExpectSamples(bytes.substr(0, bytes.size() - 1), 44, samples);
}

std::uint64_t LittleEndian64At(const std::string& bytes, std::size_t at)
{
    return LittleEndianAt(bytes, at, 4) | std::uint64_t{LittleEndianAt(bytes, at + 4, 4)} << 32;
}

// The sizes a WAV header gives: a RIFF header's, or past what its 32 bits count an RF64 header's
// (EBU Tech 3306), whose ds64 chunk holds them in 64 bits.
struct WavSizes {
    bool rf64;
    std::uint64_t riffSize;
    std::uint64_t dataSize;
    std::uint64_t frames; // RF64 only
};

bool operator==(const WavSizes& a, const WavSizes& b)
{
    return a.rf64 == b.rf64 && a.riffSize == b.riffSize && a.dataSize == b.dataSize && a.frames == b.frames;
}

void PrintTo(const WavSizes& s, std::ostream* out)
{
    *out << (s.rf64 ? "RF64" : "RIFF") << " riff " << s.riffSize << " data " << s.dataSize << " frames " << s.frames;
}

// The sizes of the header `bytes` begin with, checked for the layout of its form: RIFF, WAVE,
// fmt and data chunks, a ds64 chunk before the fmt chunk in RF64; {} when it is neither.
std::optional<WavSizes> HeaderSizes(const std::string& bytes)
{
    const bool rf64 = bytes.substr(0, 4) == "RF64";
    const std::size_t fmt = rf64 ? 48 : 12, data = fmt + 24;
    if (bytes.size() < data + 8 || (!rf64 && bytes.substr(0, 4) != "RIFF") || bytes.substr(8, 4) != "WAVE"
        || bytes.substr(fmt, 8) != std::string("fmt \x10\0\0\0", 8) || bytes.substr(data, 4) != "data")
        return {};
    if (!rf64)
        return WavSizes{false, LittleEndianAt(bytes, 4, 4), LittleEndianAt(bytes, data + 4, 4), 0};
    if (LittleEndianAt(bytes, 4, 4) != 0xFFFFFFFFu || bytes.substr(12, 8) != std::string("ds64\x1C\0\0\0", 8)
        || LittleEndianAt(bytes, 44, 4) != 0 || LittleEndianAt(bytes, data + 4, 4) != 0xFFFFFFFFu)
        return {};
    return WavSizes{true, LittleEndian64At(bytes, 20), LittleEndian64At(bytes, 28), LittleEndian64At(bytes, 36)};
}

// A stream's header comes before the samples, so its form follows the announced length: RF64
// once the data passes what a RIFF header counts. Stereo, so that frames and samples differ.
TEST(PcmFileWriter, AStreamPastWhatARiffHeaderCountsGetsAnRf64Header)
{
    constexpr std::int64_t MostThatFits = (0xFFFFFFFFll - 36) / 4;
    const struct {
        std::int64_t samples;
        WavSizes sizes;
    } cases[] = {
        {0, {false, 36, 0, 0}},
        {MostThatFits, {false, 36 + 4 * MostThatFits, 4 * MostThatFits, 0}},
        {MostThatFits + 1, {true, 72 + 4 * (MostThatFits + 1), 4 * (MostThatFits + 1), MostThatFits + 1}},
        {0x100000000ll, {true, 72 + 0x400000000ull, 0x400000000ull, 0x100000000ull}},
    };
    for (const auto& c : cases) {
        StreamFile file;
        std::string error;
        ASSERT_TRUE(
            PcmFileWriter::createOnStream(file.stream(), "the stream", PcmContainer::Wav, 11025, 2, c.samples, error))
            << error;
        const std::string bytes = file.bytes();
        EXPECT_EQ(bytes.size(), c.sizes.rf64 ? 80u : 44u) << c.samples;
        EXPECT_EQ(HeaderSizes(bytes), c.sizes) << c.samples;
        EXPECT_EQ(LittleEndianAt(bytes, (c.sizes.rf64 ? 48 : 12) + 10, 2), 2u) << "the format chunk's channels";
    }
}

// A file's sizes are filled in at the end: past the limit a WAV header counts (here lowered to
// 6000 bytes, 3000 samples) it is RF64 when its length was announced so, and one that would
// outgrow the RIFF header it began with is refused before it passes the limit, never written
// with sizes that wrapped.
TEST(PcmFileWriter, AFilePastWhatARiffHeaderCountsIsRf64OrRefusedBeforeTheLimit)
{
    constexpr std::uint64_t Limit = 6000;
    const std::vector<std::int16_t> samples = Samples(); // 5000: 10000 bytes
    ScratchDirectory dir;
    std::string error;
    const auto rf64 = PcmFileWriter::create(dir.file("long.wav"), PcmContainer::Wav, 8000, 1, 5000, error, Limit);
    ASSERT_TRUE(rf64) << error;
    ASSERT_TRUE(WriteInPieces(*rf64, samples)) << rf64->error();
    const std::string bytes = ReadFileText(dir.file("long.wav"));
    EXPECT_EQ(HeaderSizes(bytes), (WavSizes{true, 72 + 10000, 10000, 5000}));
    ExpectSamples(bytes, 80, samples);

    const std::string path = dir.file("short.wav");
    const auto riff = PcmFileWriter::create(path, PcmContainer::Wav, 8000, 1, 3000, error, Limit);
    ASSERT_TRUE(riff) << error;
    EXPECT_TRUE(riff->write(samples.data(), 3000)) << riff->error();
    EXPECT_FALSE(riff->write(samples.data() + 3000, 1));
    EXPECT_EQ(riff->error(),
              "cannot write \"" + path
                  + "\": more samples than the 3000 announced, past what a RIFF "
                    "WAV header counts");
}

TEST(PcmFileWriter, AStreamThatGetsOtherThanItsAnnouncedSamplesFailsToFinish)
{
    for (const std::int64_t announced : {4999, 5001}) {
        StreamFile file;
        std::string error;
        const auto writer =
            PcmFileWriter::createOnStream(file.stream(), "the stream", PcmContainer::Wav, 11025, 1, announced, error);
        ASSERT_TRUE(writer) << error;
        EXPECT_FALSE(WriteInPieces(*writer, Samples()));
        EXPECT_EQ(writer->error(),
                  "cannot complete the stream: 5000 samples written, " + std::to_string(announced)
                      + " announced in the WAV header");
    }
}

TEST(PcmFileWriter, ARawStreamHoldsTheSamplesAlone)
{
    StreamFile file;
    const std::vector<std::int16_t> samples = Samples();
    std::string error;
    const auto writer = PcmFileWriter::createOnStream(file.stream(), "the stream", PcmContainer::Raw, 11025, 1,
                                                      static_cast<std::int64_t>(samples.size()), error);
    ASSERT_TRUE(writer) << error;
    ASSERT_TRUE(WriteInPieces(*writer, samples)) << writer->error();
    ExpectSamples(file.bytes(), 0, samples);
}

} // namespace
