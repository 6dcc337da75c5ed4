// The buffer bookkeeping every backend shares, seen through a recording device: header flags
// and refusals, reset handing back every held buffer, close refusing while buffers are held.
#include "platform/audio/recording/recording_source.h"

#include "support/scratch_directory.h"
#include "support/sound_files.h"
#include "support/wave_consumer.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class BufferedDevice : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteSoundFile(dir.file("a.wav"), std::vector<std::int16_t>(256 * 200, 1000), 1, 11025));
        std::string error;
        source = OpenRecordingFile(dir.file("a.wav"),
                                   RecordingOptions{.pace = RecordingPace::Fast, .endListener = &ended}, error);
        ASSERT_TRUE(source) << error;
        ASSERT_EQ(source->open(device, WaveFormat{}, &WaveConsumer::Callback, consumer.instance()), MMSYSERR_NOERROR);
    }

    ScratchDirectory dir;
    InputEndSignal ended;
    std::unique_ptr<RecordingSource> source;
    WaveConsumer consumer{5};
    std::unique_ptr<BufferedWaveInDevice> device;
};

TEST_F(BufferedDevice, RefusesMisusedHeaders)
{
    WaveHeader& header = consumer.header(0);
    EXPECT_EQ(device->addBuffer(header), WAVERR_UNPREPARED);
    WaveHeader noData;
    EXPECT_EQ(device->prepareHeader(noData), MMSYSERR_INVALPARAM);
    ASSERT_EQ(device->prepareHeader(header), MMSYSERR_NOERROR);
    EXPECT_TRUE(header.dwFlags & WHDR_PREPARED);
    ASSERT_EQ(device->addBuffer(header), MMSYSERR_NOERROR);
    EXPECT_TRUE(header.dwFlags & WHDR_INQUEUE);
    EXPECT_EQ(device->addBuffer(header), WAVERR_STILLPLAYING);
    EXPECT_EQ(device->unprepareHeader(header), WAVERR_STILLPLAYING);
    EXPECT_EQ(device->close(), WAVERR_STILLPLAYING);
    EXPECT_EQ(device->reset(), MMSYSERR_NOERROR);
    EXPECT_EQ(device->unprepareHeader(header), MMSYSERR_NOERROR);
    EXPECT_FALSE(header.dwFlags & WHDR_PREPARED);
    EXPECT_EQ(device->close(), MMSYSERR_NOERROR);
}

TEST_F(BufferedDevice, ResetHandsBackEveryHeldBufferInOrderThenStaysQuiet)
{
    ASSERT_TRUE(consumer.prime(device.get()));
    EXPECT_EQ(device->heldBuffers(), 5u);
    ASSERT_EQ(device->reset(), MMSYSERR_NOERROR); // never started: nothing was recorded
    const auto deliveries = consumer.deliveries();
    ASSERT_EQ(deliveries.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(deliveries[i].slot, i);
        EXPECT_EQ(deliveries[i].bytesRecorded, 0u);
        EXPECT_TRUE(consumer.header(i).dwFlags & WHDR_DONE);
        EXPECT_FALSE(consumer.header(i).dwFlags & WHDR_INQUEUE);
    }
    EXPECT_EQ(device->heldBuffers(), 0u);
    device->start(); // no buffers: nothing can come back
    EXPECT_EQ(consumer.deliveries().size(), 5u);
    consumer.unprepareAll();
    EXPECT_EQ(device->close(), MMSYSERR_NOERROR);
    EXPECT_EQ(consumer.messages().back(), WIM_CLOSE);
}

TEST_F(BufferedDevice, ResetWhileRunningReturnsWhatIsHeldAndNoCallbackFollows)
{
    ASSERT_TRUE(consumer.prime(device.get()));
    device->start();
    ASSERT_TRUE(consumer.waitForDeliveries(5)); // fast pace: all five filled, none added again
    for (std::size_t i = 0; i < 5; ++i)
        ASSERT_EQ(device->addBuffer(consumer.header(i)), MMSYSERR_NOERROR);
    ASSERT_EQ(device->reset(), MMSYSERR_NOERROR);
    const std::size_t afterReset = consumer.deliveries().size();
    EXPECT_EQ(device->heldBuffers(), 0u);
    consumer.unprepareAll();
    EXPECT_EQ(device->close(), MMSYSERR_NOERROR);
    EXPECT_EQ(consumer.deliveries().size(), afterReset);
    EXPECT_EQ(afterReset, 10u); // five first, then the five added again, recorded or handed back
}

} // namespace
