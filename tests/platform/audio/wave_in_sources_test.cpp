// A wave-input system assembled from sources, reached through the free functions the capture
// code calls.
#include "platform/audio/wave_in_sources.h"
#include "platform/core/installed.h"

#include "platform/audio/recording/recording_source.h"

#include "support/scratch_directory.h"
#include "support/sound_files.h"
#include "support/wave_consumer.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

using InstalledSystem = Installed<WaveInSystem, InstallWaveInSystem>;

std::unique_ptr<RecordingSource> Recording(const ScratchDirectory& dir, const std::string& name, std::int16_t value,
                                           const std::string& shownAs = {})
{
    const std::string path = dir.file(name);
    if (!WriteSoundFile(path, std::vector<std::int16_t>(256, value), 1, 11025))
        return nullptr;
    std::string error;
    return OpenRecordingFile(path, RecordingOptions{.pace = RecordingPace::Fast, .deviceName = shownAs}, error);
}

TEST(SourceWaveInSystem, ListsSourcesInOrderAndMapsWaveMapperToTheFirst)
{
    ScratchDirectory dir;
    SourceWaveInSystem system;
    system.add(Recording(dir, "first.wav", 111));
    system.add(Recording(dir, "second.wav", 222, "Station recording"));
    InstalledSystem installed(system);

    ASSERT_EQ(WaveInGetNumDevs(), 2u);
    WaveInCaps caps;
    ASSERT_EQ(WaveInGetDevCaps(1, caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.name, "Station recording");
    ASSERT_EQ(WaveInGetDevCaps(WAVE_MAPPER, caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.name, dir.file("first.wav"));
    EXPECT_EQ(WaveInGetDevCaps(2, caps), MMSYSERR_BADDEVICEID);

    for (auto [id, value] : {std::pair{WAVE_MAPPER, 111}, std::pair{1u, 222}}) {
        WaveConsumer consumer(2);
        WaveInHandle device = nullptr;
        ASSERT_EQ(WaveInOpen(&device, id, WaveFormat{}, &WaveConsumer::Callback, consumer.instance()),
                  MMSYSERR_NOERROR);
        ASSERT_TRUE(consumer.prime(device));
        WaveInStart(device);
        ASSERT_TRUE(consumer.waitForDeliveries(1));
        EXPECT_EQ(WaveInClose(device), WAVERR_STILLPLAYING); // the second buffer is still held
        WaveInReset(device);
        consumer.unprepareAll();
        ASSERT_EQ(WaveInClose(device), MMSYSERR_NOERROR);
        EXPECT_EQ(consumer.deliveries().front().samples.front(), value);
        const auto messages = consumer.messages();
        EXPECT_EQ(messages.front(), WIM_OPEN);
        EXPECT_EQ(messages.back(), WIM_CLOSE);
    }
}

TEST(SourceWaveInSystem, RefusesUnknownDevicesAndHandles)
{
    SourceWaveInSystem system;
    InstalledSystem installed(system);
    WaveInHandle device = nullptr;
    EXPECT_EQ(WaveInOpen(&device, WAVE_MAPPER, WaveFormat{}, nullptr, 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(system.close(reinterpret_cast<WaveInHandle>(&system)), MMSYSERR_INVALPARAM);
}

TEST(SourceWaveInSystem, ClosesWhatIsStillOpenWhenDestroyed)
{
    ScratchDirectory dir;
    WaveConsumer consumer(1);
    {
        SourceWaveInSystem system;
        system.add(Recording(dir, "a.wav", 5));
        WaveInHandle device = nullptr;
        ASSERT_EQ(system.open(&device, 0, WaveFormat{}, &WaveConsumer::Callback, consumer.instance()),
                  MMSYSERR_NOERROR);
    }
    EXPECT_EQ(consumer.messages().size(), 1u); // WIM_OPEN only: the device went with the system
}

} // namespace
