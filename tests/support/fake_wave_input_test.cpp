#include "support/fake_wave_input.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

using namespace platform;

namespace {

struct Notification {
    std::uint32_t message = 0;
    WaveHeader* header = nullptr;
    std::thread::id thread;
};

class FakeWaveInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallWaveInSystem(&system);
        system.addDevice("Line In", true);
        system.addDevice("Modem", false);
    }
    void TearDown() override { InstallWaveInSystem(nullptr); }

    static void Note(WaveInHandle, std::uint32_t message, std::uintptr_t instance, std::uintptr_t param1,
                     std::uintptr_t)
    {
        auto& notes = *reinterpret_cast<std::vector<Notification>*>(instance);
        notes.push_back({message, reinterpret_cast<WaveHeader*>(param1), std::this_thread::get_id()});
    }

    int Open(WaveInHandle& device, std::uint32_t id, const WaveFormat& format = {})
    {
        return WaveInOpen(&device, id, format, Note, reinterpret_cast<std::uintptr_t>(&notes));
    }

    // Prepares and adds every header; returns the device.
    FakeWaveInDevice& OpenWith(WaveInHandle& device, std::vector<WaveHeader>& headers)
    {
        EXPECT_EQ(Open(device, 0), MMSYSERR_NOERROR);
        for (WaveHeader& header : headers) {
            EXPECT_EQ(WaveInPrepareHeader(device, header), MMSYSERR_NOERROR);
            EXPECT_EQ(WaveInAddBuffer(device, header), MMSYSERR_NOERROR);
        }
        return *system.lastDevice();
    }

    FakeWaveInSystem system;
    std::vector<Notification> notes;
};

std::vector<WaveHeader> Headers(std::vector<std::array<char, 512>>& buffers)
{
    std::vector<WaveHeader> headers(buffers.size());
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        headers[i].lpData = buffers[i].data();
        headers[i].dwBufferLength = 512;
        headers[i].dwUser = i;
    }
    return headers;
}

TEST_F(FakeWaveInTest, ListsItsDevicesAndRefusesOpensAsAsked)
{
    EXPECT_EQ(WaveInGetNumDevs(), 2u);
    WaveInCaps caps;
    ASSERT_EQ(WaveInGetDevCaps(1, caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.name, "Modem");
    EXPECT_FALSE(caps.supports11025Mono16);
    EXPECT_EQ(WaveInGetDevCaps(2, caps), MMSYSERR_BADDEVICEID);

    WaveInHandle device = nullptr;
    EXPECT_EQ(Open(device, 2), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(Open(device, 1), WAVERR_BADFORMAT);
    WaveFormat stereo;
    stereo.channels = 2;
    EXPECT_EQ(Open(device, 0, stereo), WAVERR_BADFORMAT);
    system.failOpens(true);
    EXPECT_EQ(Open(device, 0), MMSYSERR_ALLOCATED);
    EXPECT_EQ(device, nullptr);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(system.openCalls(), 4);

    system.failOpens(false);
    ASSERT_EQ(Open(device, WAVE_MAPPER), MMSYSERR_NOERROR);
    EXPECT_EQ(system.lastDevice()->deviceId(), WAVE_MAPPER);
    EXPECT_EQ(WaveInClose(device), MMSYSERR_NOERROR);
    EXPECT_EQ(WaveInClose(device), MMSYSERR_INVALHANDLE);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].message, WIM_OPEN);
    EXPECT_EQ(notes[1].message, WIM_CLOSE);
}

TEST_F(FakeWaveInTest, RecordsIntoTheOldestBufferAndCountsEveryCall)
{
    std::vector<std::array<char, 512>> buffers(3);
    std::vector<WaveHeader> headers = Headers(buffers);
    WaveInHandle device = nullptr;
    FakeWaveInDevice& fake = OpenWith(device, headers);
    const std::array<std::int16_t, 256> samples{1, 2, 3};
    EXPECT_FALSE(fake.record(samples)); // not started
    WaveInStart(device);
    EXPECT_TRUE(fake.record(samples, 6));
    EXPECT_TRUE(fake.record(samples, CallbackThread::own));
    ASSERT_EQ(notes.size(), 3u); // WIM_OPEN, then the two blocks
    EXPECT_EQ(notes[1].message, WIM_DATA);
    EXPECT_EQ(notes[1].header, &headers[0]);
    EXPECT_EQ(notes[1].thread, std::this_thread::get_id());
    EXPECT_EQ(headers[0].dwBytesRecorded, 6u);
    EXPECT_EQ(headers[0].lpData[2], 2); // little-endian samples
    EXPECT_EQ(notes[2].header, &headers[1]);
    EXPECT_NE(notes[2].thread, std::this_thread::get_id());
    EXPECT_EQ(headers[1].dwBytesRecorded, 512u);
    EXPECT_TRUE(headers[1].dwFlags & WHDR_DONE);
    EXPECT_EQ(fake.heldCount(), 1u);

    EXPECT_EQ(WaveInClose(device), WAVERR_STILLPLAYING); // still holds a buffer
    EXPECT_EQ(WaveInUnprepareHeader(device, headers[2]), WAVERR_STILLPLAYING);
    EXPECT_EQ(fake.misuses(), 2);
    EXPECT_EQ(WaveInReset(device), MMSYSERR_NOERROR);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[3].header, &headers[2]);
    EXPECT_FALSE(fake.recording());
    for (WaveHeader& header : headers)
        EXPECT_EQ(WaveInUnprepareHeader(device, header), MMSYSERR_NOERROR);
    EXPECT_EQ(fake.preparedCount(), 0u);
    EXPECT_EQ(WaveInClose(device), MMSYSERR_NOERROR);
    EXPECT_TRUE(fake.closed());

    const FakeWaveInCalls calls = fake.calls();
    EXPECT_EQ(calls.prepare, 3);
    EXPECT_EQ(calls.add, 3);
    EXPECT_EQ(calls.start, 1);
    EXPECT_EQ(calls.reset, 1);
    EXPECT_EQ(calls.unprepare, 4);
    EXPECT_EQ(calls.close, 2);
}

TEST_F(FakeWaveInTest, FailsTheChosenPreparationAndRefusesUnpreparedBuffers)
{
    system.failPrepareAt(1);
    std::vector<std::array<char, 512>> buffers(2);
    std::vector<WaveHeader> headers = Headers(buffers);
    WaveInHandle device = nullptr;
    ASSERT_EQ(Open(device, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(WaveInPrepareHeader(device, headers[0]), MMSYSERR_NOERROR);
    EXPECT_NE(WaveInPrepareHeader(device, headers[1]), MMSYSERR_NOERROR);
    EXPECT_EQ(WaveInAddBuffer(device, headers[1]), WAVERR_UNPREPARED);
    EXPECT_EQ(WaveInAddBuffer(device, headers[0]), MMSYSERR_NOERROR);
    EXPECT_NE(WaveInAddBuffer(device, headers[0]), MMSYSERR_NOERROR); // already held
    FakeWaveInDevice& fake = *system.lastDevice();
    EXPECT_EQ(fake.misuses(), 2);
    EXPECT_EQ(fake.heldCount(), 1u);
    WaveInReset(device);
    WaveInUnprepareHeader(device, headers[0]);
    EXPECT_EQ(WaveInClose(device), MMSYSERR_NOERROR);
}

TEST_F(FakeWaveInTest, RunsTheStartHookOnTheStartingThread)
{
    std::vector<std::array<char, 512>> buffers(2);
    std::vector<WaveHeader> headers = Headers(buffers);
    system.setStartHook([](FakeWaveInDevice& device) { device.record(std::array<std::int16_t, 256>{}); });
    WaveInHandle device = nullptr;
    FakeWaveInDevice& fake = OpenWith(device, headers);
    WaveInStart(device);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].header, &headers[0]);
    WaveInReset(device);
    for (WaveHeader& header : headers)
        WaveInUnprepareHeader(device, header);
    EXPECT_EQ(WaveInClose(device), MMSYSERR_NOERROR);
    EXPECT_EQ(fake.misuses(), 0);
}

} // namespace
