// The WAV files that builds without libsndfile write, read back by libsndfile.
#include "platform/audio/recording/pcm_file_writer.h"

#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <vector>

namespace {

TEST(PcmWav, ReadsBackInLibsndfileWithItsRateAndSamples)
{
    ScratchDirectory dir;
    const std::string path = dir.file("out.wav");
    std::vector<std::int16_t> samples(9000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<int>(i * 7919 % 65536) - 32768);
    std::string error;
    auto writer = platform::PcmFileWriter::create(path, platform::PcmContainer::Wav, 8000, 1, error);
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

} // namespace
