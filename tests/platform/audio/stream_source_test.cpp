// Streams told apart by their first bytes: a recording in any container libsndfile reads,
// arriving through a pipe, decodes exactly as the same recording read from its file, and a
// live one as its audio arrives; one whose length only its header could give is refused;
// anything else is raw PCM, its first bytes included; a reader waiting on a stalled stream can
// be interrupted, and so can a device closing on one.
#include "platform/audio/recording/recording_source.h"
#include "platform/audio/recording/sndfile_source.h"
#include "platform/audio/recording/stream_source.h"

#include "support/file_text.h"
#include "support/pipe_writer.h"
#include "support/scratch_directory.h"
#include "support/sound_files.h"
#include "support/tone_signals.h"
#include "support/wave_consumer.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Every frame a source gives, interleaved; stops at the end or a failure.
std::vector<float> ReadAll(FrameSource& source)
{
    std::vector<float> all, piece(1000 * source.channels());
    for (;;) {
        const std::int64_t got = source.read(piece.data(), 1000);
        if (got == FrameSource::NotYet)
            continue;
        if (got <= 0)
            return all;
        all.insert(all.end(), piece.begin(), piece.begin() + got * source.channels());
    }
}

struct Container {
    const char* name;
    int format;
    int rate;
    int channels;
};

void PrintTo(const Container& c, std::ostream* out) { *out << c.name; }

class Containers : public testing::TestWithParam<Container> {};

} // namespace

TEST(StreamHeaders, TellRecordingsFromRawPcm)
{
    const struct {
        std::string start;
        bool recording;
    } cases[] = {
        {std::string("RIFF\x24\x10\0\0WAVEfmt ", 16), true},
        {std::string("RIFX\0\0\x10\x24WAVEfmt ", 16), true},
        {std::string("RF64\xFF\xFF\xFF\xFFWAVEds64", 16), true},
        {std::string("BW64\xFF\xFF\xFF\xFFWAVEds64", 16), true},
        {std::string("riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\0\0", 16), true},
        {std::string("FORM\0\0\x10\x24"
                     "AIFFCOMM",
                     16),
         true},
        {std::string("FORM\0\0\x10\x24"
                     "AIFCFVER",
                     16),
         true},
        {std::string(".snd\0\0\0\x18\xFF\xFF\xFF\xFF\0\0\0\3", 16), true},
        {std::string("dns.\x18\0\0\0\xFF\xFF\xFF\xFF\3\0\0\0", 16), true},
        {std::string("caff\0\1\0\0desc\0\0\0\0", 16), true},
        {std::string("fLaC\0\0\0\x22\x10\0\x10\0\0\0\x0E\0", 16), true},
        {std::string("OggS\0\2\0\0\0\0\0\0\0\0\x7B\x2D", 16), true},
        {std::string("RIFF\x24\x10\0\0WAVE", 12), true}, // the form type is all that is needed
        {std::string("RIFF\x24\x10\0\0WAV", 11), false}, // a stream that ends before it
        {std::string("RIFF\x24\x10\0\0AVI LIST", 16), false},
        {std::string("FORM\0\0\x10\x24"
                     "8SVXVHDR",
                     16),
         false},
        {std::string("riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\0\1", 16), false},
        {std::string("\x01\x00\xFF\x7F\x00\x80\x12\x34\x56\x78\x9A\xBC\xDE\xF0\x00\x00", 16), false},
        {"", false},
    };
    for (const auto& c : cases) {
        const std::vector<unsigned char> bytes = Bytes(c.start);
        EXPECT_EQ(StartsAsRecording(bytes.data(), bytes.size()), c.recording) << testing::PrintToString(c.start);
    }
}

// Through a pipe in uneven pieces, as from another program, against the file read directly.
TEST_P(Containers, DecodeThroughAPipeAsFromTheirFile)
{
    const Container& c = GetParam();
    ScratchDirectory dir;
    tonegen::ToneOptions tones;
    tones.sampleRate = c.rate;
    tones.frameGapMs = 300;
    tones.addNoise = 1;
    const std::string path = dir.file(std::string("tones.") + c.name);
    ASSERT_TRUE(
        WriteSoundFile(path, SpreadToChannels(MakeTones(tones, "0A2D96"), c.channels), c.channels, c.rate, c.format));
    std::string error;
    const std::unique_ptr<FrameSource> file = OpenSndfileSource(path, error);
    ASSERT_TRUE(file) << error;
    PipeWriter pipe(Bytes(ReadFileText(path)));
    pipe.start();
    const std::unique_ptr<FrameSource> stream = OpenStreamSource(pipe.readEnd(), false, "pipe", 11025, error);
    ASSERT_TRUE(stream) << error;
    EXPECT_EQ(stream->rate(), static_cast<std::uint32_t>(c.rate));
    EXPECT_EQ(stream->channels(), static_cast<std::uint32_t>(c.channels));
    EXPECT_FALSE(stream->isRawPcm()) << "the header gave its format";
    const std::vector<float> expected = ReadAll(*file);
    EXPECT_GT(expected.size(), 0u);
    EXPECT_EQ(ReadAll(*stream), expected);
    EXPECT_EQ(stream->error(), "");
}

INSTANTIATE_TEST_SUITE_P(, Containers,
                         testing::Values(Container{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2},
                                         Container{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2},
                                         Container{"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 11025, 1},
                                         Container{"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 8000, 1},
                                         Container{"au", SF_FORMAT_AU | SF_FORMAT_FLOAT, 44100, 1},
                                         Container{"caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 11025, 2},
                                         Container{"w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 16000, 1},
                                         Container{"rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_32, 11025, 1}),
                         [](const auto& test) { return std::string(test.param.name); });

// A chunk before the audio is read past, as libsndfile skips it, while what the stream keeps for
// the header lasts (1 MiB): beyond, the stream cannot tell a chunk from the audio itself.
TEST(StreamSource, ChunksBeforeTheAudioAreSkippedUpToAMebibyte)
{
    const std::vector<std::int16_t> samples = MakeTones({}, "5A");
    const std::vector<unsigned char> live = LiveWavBytes(samples, 11025);
    const auto withJunk = [&](std::uint32_t size) {
        std::vector<unsigned char> bytes(live.begin(), live.begin() + 36); // up to the data chunk
        for (const char c : std::string("JUNK"))
            bytes.push_back(static_cast<unsigned char>(c));
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(size >> (8 * i)));
        bytes.resize(bytes.size() + size, 0);
        bytes.insert(bytes.end(), live.begin() + 36, live.end());
        return bytes;
    };
    std::vector<float> expected;
    for (const std::int16_t s : samples)
        expected.push_back(static_cast<float>(s) / 32768.0f);
    for (const std::uint32_t size : {100000u, 900000u}) {
        PipeWriter pipe(withJunk(size));
        pipe.start();
        std::string error;
        const std::unique_ptr<FrameSource> stream = OpenStreamSource(pipe.readEnd(), false, "pipe", 11025, error);
        ASSERT_TRUE(stream) << size << ": " << error;
        EXPECT_EQ(ReadAll(*stream), expected) << size;
    }
    PipeWriter pipe(withJunk(1100000));
    pipe.start();
    std::string error;
    EXPECT_FALSE(OpenStreamSource(pipe.readEnd(), false, "pipe", 11025, error));
    EXPECT_EQ(error.rfind("Cannot open recording \"pipe\": ", 0), 0u) << error;
}

// The first bytes read to tell the stream's kind are its first samples, however few there are.
TEST(StreamSource, RawPcmKeepsTheBytesReadToTellItsKind)
{
    std::vector<std::int16_t> samples(300);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<int>(i * 7919 % 65536) - 32768);
    for (const std::size_t count : {std::size_t{3}, std::size_t{8}, samples.size()}) {
        const std::vector<std::int16_t> sent(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count));
        std::vector<unsigned char> bytes = LittleEndianBytes(sent);
        bytes.push_back(0x7F); // half a sample at the end is not delivered
        PipeWriter pipe(bytes);
        pipe.start();
        std::string error;
        const std::unique_ptr<FrameSource> stream = OpenStreamSource(pipe.readEnd(), false, "pipe", 8000, error);
        ASSERT_TRUE(stream) << error;
        EXPECT_EQ(stream->rate(), 8000u);
        EXPECT_TRUE(stream->isRawPcm());
        std::vector<float> expected;
        for (const std::int16_t s : sent)
            expected.push_back(static_cast<float>(s) / 32768.0f);
        EXPECT_EQ(ReadAll(*stream), expected) << count << " samples";
    }
}

TEST(StreamSource, ABrokenHeaderOrAnUnusableRateIsRefusedNamingTheStream)
{
    const struct {
        std::string bytes;
        std::uint32_t rate;
        std::string message;
    } cases[] = {
        {std::string("RIFF\x24\x10\0\0WAVEjunkjunkjunkjunk", 24), 11025, "Cannot open recording \"pipe\": "},
        {std::string("fLaC\0\0\0\x22", 8), 11025, "Cannot open recording \"pipe\": "},
        {"raw", 3999, "Stream \"pipe\": a sample rate of 3999 Hz cannot be decoded"},
    };
    for (const auto& c : cases) {
        PipeWriter pipe(Bytes(c.bytes));
        pipe.start();
        std::string error;
        EXPECT_FALSE(OpenStreamSource(pipe.readEnd(), false, "pipe", c.rate, error));
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

namespace {

// A Wave64 header (its chunks named by GUIDs, sized in 64 bits): mono 8-bit PCM at 768000 Hz
// with a data chunk of some 7 * 10^16 bytes, then 17 bytes that begin another chunk header.
std::vector<unsigned char> Wave64RunningPastItsEnd()
{
    return {
        'r', 'i', 'f', 'f', 0x2e, 0x91, 0xcf, 0x11, 0xa5, 0xd6, 0x28, 0xdb, 0x04, 0xc1, 0x00, 0x00, // riff
        0x50, 0x04, 0, 0, 0, 0, 0, 0,                                                               // its size
        'w', 'a', 'v', 'e', 0xf3, 0xac, 0xd3, 0x11, 0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a, // wave
        'f', 'm', 't', ' ', 0xf3, 0xac, 0xd3, 0x11, 0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a, // fmt
        40, 0, 0, 0, 0, 0, 0, 0,                                                                    // its size
        // PCM, one channel, 768000 Hz, 768000 bytes a second, a byte a frame, 8 bits.
        1, 0, 1, 0, 0x00, 0xb8, 0x0b, 0, 0x00, 0xb8, 0x0b, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a', 0xf3, 0xac, 0xd3, 0x11,
        0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a,    // data
        0x00, 0x04, 0, 0, 0x01, 0x01, 0x01, 0x01,          // its size
        2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // a chunk header cut short
    };
}

} // namespace

// libsndfile asks a stream's length once, before the header, and looked for chunks until it
// got there: on this stream, read to its end at once, it went on reading nothing for ever.
TEST(StreamSource, AHeaderWhoseChunksRunPastTheEndOfTheStreamIsReadToAnEnd)
{
    PipeWriter pipe(Wave64RunningPastItsEnd());
    pipe.start();
    auto opening = std::make_shared<std::promise<void>>();
    std::future<void> opened = opening->get_future();
    std::thread([opening, input = pipe.readEnd()] { // left behind, should it never return
        std::string error;
        OpenStreamSource(input, false, "pipe", 11025, error);
        opening->set_value();
    })
        .detach();
    EXPECT_EQ(opened.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

namespace {

// A live WAV stream's header and `samples` of audio, then a writer that stalls with the pipe open.
std::vector<unsigned char> StalledWav(std::size_t samples)
{
    return LiveWavBytes(std::vector<std::int16_t>(samples, 1000), 11025);
}

} // namespace

TEST(StreamSource, AReadWaitingOnAStalledRecordingReturnsWhenInterrupted)
{
    constexpr std::size_t SamplesBeforeTheStall = 20000;
    PipeWriter pipe(StalledWav(SamplesBeforeTheStall));
    pipe.start(true);
    std::string error;
    const std::unique_ptr<FrameSource> stream = OpenStreamSource(pipe.readEnd(), false, "pipe", 11025, error);
    ASSERT_TRUE(stream) << error;
    std::vector<float> frames(2 * SamplesBeforeTheStall);
    std::int64_t total = 0;
    auto reader = std::async(std::launch::async, [&] {
        for (std::int64_t got = 1; got > 0; total += got)
            got = stream->read(frames.data() + total, static_cast<std::int64_t>(frames.size()) - total);
    });
    stream->interrupt();
    const bool returned = reader.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    pipe.end(); // lets a reader that missed the interrupt go
    reader.wait();
    EXPECT_TRUE(returned);
    EXPECT_LE(total, static_cast<std::int64_t>(SamplesBeforeTheStall));
    EXPECT_EQ(stream->error(), "");
}

// The device's thread waits in a read for the rest of what it asked for, with buffers to fill.
TEST(StreamSource, ADeviceClosesWhileItsRecordingStreamStalls)
{
    PipeWriter pipe(StalledWav(2000));
    pipe.start(true);
    std::string error;
    const auto source = OpenStream("/dev/fd/" + std::to_string(pipe.readEnd()), 11025,
                                   RecordingOptions{.pace = RecordingPace::Fast}, error);
    ASSERT_TRUE(source) << error;
    EXPECT_FALSE(source->readsRawPcm()) << "a WAV";
    WaveConsumer consumer;
    std::unique_ptr<BufferedWaveInDevice> device;
    ASSERT_EQ(source->open(device, WaveFormat{}, &WaveConsumer::Callback, consumer.instance()), MMSYSERR_NOERROR);
    consumer.prime(device.get());
    device->start();
    EXPECT_TRUE(consumer.waitForDeliveries(1)); // audio from before the stall, 42 buffers left
    device->reset();
    consumer.unprepareAll();
    auto closing = std::async(std::launch::async, [&] { return device->close(); });
    const bool closed = closing.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    pipe.end();
    EXPECT_TRUE(closed) << "the device's thread went on waiting for the stream";
    EXPECT_EQ(closing.get(), MMSYSERR_NOERROR);
}

namespace {

// The bytes of a recording of `frames` mono 16-bit frames in `format`, made by libsndfile.
std::string RecordingBytes(const ScratchDirectory& dir, int format, const std::vector<std::int16_t>& frames)
{
    const std::string path = dir.file("recording");
    return WriteSoundFile(path, frames, 1, 11025, format) ? ReadFileText(path) : std::string();
}

} // namespace

// A live recording's header gives the length it will have (sox with a length to record, or
// libsndfile's own header) while its audio is still arriving: what has come is read at once,
// the stream open. libsndfile looks for chunks after the audio, and the stream used to read
// on through the audio to get there.
TEST(StreamSource, ALiveRecordingIsReadAsItsAudioArrives)
{
    constexpr std::size_t Frames = 200000, Sent = 30000; // 18 s promised, 2.7 s sent
    std::vector<std::int16_t> samples(Frames);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<int>(i * 7919 % 65536) - 32768);
    const std::vector<float> expected = [&] {
        std::vector<float> values;
        for (std::size_t i = 0; i < Sent; ++i)
            values.push_back(static_cast<float>(samples[i]) / 32768.0f);
        return values;
    }();
    const struct {
        const char* name;
        int format;
    } containers[] = {
        {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16}, {"rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
        {"w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16}, {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16},
    };
    for (const auto& c : containers) {
        ScratchDirectory dir;
        const std::string bytes = RecordingBytes(dir, c.format, samples);
        ASSERT_GT(bytes.size(), 2 * Frames) << c.name;
        const std::size_t header = bytes.size() - 2 * Frames; // the audio comes last
        PipeWriter pipe(Bytes(bytes.substr(0, header + 2 * Sent)));
        pipe.start(true);
        auto reading = std::async(std::launch::async, [input = pipe.readEnd()] {
            std::string error;
            const std::unique_ptr<FrameSource> stream = OpenStreamSource(input, false, "pipe", 11025, error);
            std::vector<float> got(Sent);
            for (std::size_t done = 0; stream && done < Sent;) {
                const std::int64_t n = stream->read(got.data() + done, static_cast<std::int64_t>(Sent - done));
                if (n <= 0 && n != FrameSource::NotYet)
                    return std::vector<float>(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(done));
                done += static_cast<std::size_t>(std::max<std::int64_t>(n, 0));
            }
            return stream ? got : std::vector<float>();
        });
        const bool readInTime = reading.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        pipe.end(); // lets a reader still waiting for the rest go
        EXPECT_TRUE(readInTime) << c.name << ": the audio sent was not read while the stream stayed open";
        EXPECT_EQ(reading.get(), expected) << c.name;
    }
}

// libsndfile takes a compressed recording's length from its header alone: from a file it cuts
// that to the file's length, but a stream's length is not known, and the blocks it would make
// up past the stream's end are no audio the stream carried.
TEST(StreamSource, ACompressedRecordingWhoseLengthOnlyItsHeaderGivesIsRefused)
{
    ScratchDirectory dir;
    const std::string path = dir.file("adpcm.wav");
    const std::string bytes = WriteAdpcmWavWithALyingDataSize(path);
    ASSERT_FALSE(bytes.empty());
    std::string error;
    const std::unique_ptr<FrameSource> file = OpenSndfileSource(path, error);
    ASSERT_TRUE(file) << error;
    const std::size_t fromTheFile = ReadAll(*file).size();
    EXPECT_LT(fromTheFile, 11025u) << "a file of it holds a few blocks";

    PipeWriter pipe(Bytes(bytes));
    pipe.start();
    const std::unique_ptr<FrameSource> stream = OpenStreamSource(pipe.readEnd(), false, "pipe", 11025, error);
    EXPECT_FALSE(stream) << ReadAll(*stream).size() << " frames from the stream, " << fromTheFile << " from the file";
    EXPECT_EQ(error.rfind("Cannot read recording \"pipe\": ", 0), 0u) << error;
    EXPECT_NE(error.find("IMA ADPCM"), std::string::npos) << error;
}
