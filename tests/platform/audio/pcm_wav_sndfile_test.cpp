// The WAV files that builds without libsndfile write, read back by libsndfile.
#include "platform/audio/recording/pcm_file_writer.h"

#include "support/file_text.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdio>
#include <vector>

namespace {

std::vector<std::int16_t> Samples()
{
    std::vector<std::int16_t> samples(9000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<int>(i * 7919 % 65536) - 32768);
    return samples;
}

// What libsndfile reads from the file at `path`: its format and, in order, every sample.
struct ReadBack {
    int format = 0;
    int rate = 0;
    std::vector<std::int16_t> samples;
};

ReadBack ReadWithLibsndfile(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ReadBack read{info.format, info.samplerate, {}};
    if (!file)
        return read;
    read.samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    read.samples.resize(static_cast<std::size_t>(
        sf_read_short(file, read.samples.data(), static_cast<sf_count_t>(read.samples.size()))));
    sf_close(file);
    return read;
}

TEST(PcmWav, ReadsBackInLibsndfileWithItsRateAndSamples)
{
    ScratchDirectory dir;
    const std::string path = dir.file("out.wav");
    const std::vector<std::int16_t> samples = Samples();
    std::string error;
    auto writer = platform::PcmFileWriter::create(path, platform::PcmContainer::Wav, 8000, 1,
                                                  static_cast<std::int64_t>(samples.size()), error);
    ASSERT_TRUE(writer) << error;
    ASSERT_TRUE(writer->write(samples.data(), static_cast<std::int64_t>(samples.size())) && writer->finish());

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.samplerate, 8000);
    EXPECT_EQ(info.channels, 1);
    std::vector<std::int16_t> read(samples.size() + 1);
    EXPECT_EQ(sf_read_short(file, read.data(), static_cast<sf_count_t>(read.size())),
              static_cast<sf_count_t>(samples.size()));
    read.pop_back();
    EXPECT_EQ(read, samples);
    sf_close(file);
}

// Past what a RIFF header counts (the limit lowered here to 10000 bytes) the writer's RF64
// files and streams are what libsndfile reads as RF64, with every sample.
TEST(PcmWav, Rf64PastTheLimitReadsBackInLibsndfile)
{
    constexpr std::uint64_t Limit = 10000;
    ScratchDirectory dir;
    const std::vector<std::int16_t> samples = Samples();
    const auto count = static_cast<std::int64_t>(samples.size());
    std::string error;
    const std::string path = dir.file("file.wav");
    auto file = platform::PcmFileWriter::create(path, platform::PcmContainer::Wav, 8000, 1, count, error, Limit);
    ASSERT_TRUE(file) << error;
    ASSERT_TRUE(file->write(samples.data(), count) && file->finish()) << file->error();

    const std::string streamed = dir.file("stream.wav");
    std::FILE* stream = std::fopen(streamed.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    auto onStream = platform::PcmFileWriter::createOnStream(stream, "the stream", platform::PcmContainer::Wav, 8000, 1,
                                                            count, error, Limit);
    ASSERT_TRUE(onStream) << error;
    EXPECT_TRUE(onStream->write(samples.data(), count) && onStream->finish()) << onStream->error();
    ASSERT_EQ(std::fclose(stream), 0);

    for (const std::string& written : {path, streamed}) {
        EXPECT_EQ(ReadFileText(written).substr(0, 4), "RF64") << written;
        const ReadBack read = ReadWithLibsndfile(written);
        EXPECT_EQ(read.format, SF_FORMAT_RF64 | SF_FORMAT_PCM_16) << written;
        EXPECT_EQ(read.rate, 8000) << written;
        EXPECT_EQ(read.samples, samples) << written;
    }
}

} // namespace
