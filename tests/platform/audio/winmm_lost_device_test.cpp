// The winmm backend on a device of the test's own in place of winmm's calls: one that refuses a
// buffer or a start, closes unasked or stops giving buffers back is told to the end listener as
// a live input lost; one that keeps its buffers through a reset, or never confirms a close, is
// given up without waiting for ever, and what it returns later touches none of our memory.
#include "platform/audio/input_end.h"
#include "platform/audio/win32/winmm_wave_input.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

// The system's headers last, after every header of ours: their macros share our constants' names.
#include "platform/audio/win32/winmm_calls.h"

using namespace std::chrono_literals;

namespace {

constexpr auto Patience = 20s; // how long the tests wait for the backend before failing

// One device: the buffers it holds go back only when the test says, its calls fail as told.
struct FakeWaveIn {
    MMRESULT addResult = MMSYSERR_NOERROR;
    MMRESULT startResult = MMSYSERR_NOERROR;
    bool resetReturnsBuffers = true;
    bool closeConfirms = true; // sends WIM_CLOSE

    DWORD_PTR callback = 0;
    DWORD_PTR instance = 0;
    std::mutex mutex;
    std::deque<WAVEHDR*> held;

    void send(UINT message, WAVEHDR* header)
    {
        reinterpret_cast<DRVCALLBACK*>(callback)(reinterpret_cast<HDRVR>(this), message, instance,
                                                 reinterpret_cast<DWORD_PTR>(header), 0);
    }
    // Fills the oldest buffer held with `fill` and gives it back; false when none is held.
    bool giveBack(char fill, DWORD bytes)
    {
        WAVEHDR* header = nullptr;
        {
            std::lock_guard guard(mutex);
            if (held.empty())
                return false;
            header = held.front();
            held.pop_front();
        }
        bytes = std::min(bytes, header->dwBufferLength);
        std::memset(header->lpData, fill, bytes);
        header->dwBytesRecorded = bytes;
        header->dwFlags = (header->dwFlags & ~static_cast<DWORD>(WHDR_INQUEUE)) | WHDR_DONE;
        send(WIM_DATA, header);
        return true;
    }
    std::size_t holding()
    {
        std::lock_guard guard(mutex);
        return held.size();
    }
};

FakeWaveIn* TheFake = nullptr; // the device the calls below reach

FakeWaveIn& Of(HWAVEIN handle) { return *reinterpret_cast<FakeWaveIn*>(handle); }

MMRESULT WINAPI FakeOpen(LPHWAVEIN handle, UINT, LPCWAVEFORMATEX, DWORD_PTR callback, DWORD_PTR instance, DWORD)
{
    TheFake->callback = callback;
    TheFake->instance = instance;
    *handle = reinterpret_cast<HWAVEIN>(TheFake);
    TheFake->send(WIM_OPEN, nullptr);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeClose(HWAVEIN handle)
{
    if (Of(handle).holding() > 0)
        return WAVERR_STILLPLAYING;
    if (Of(handle).closeConfirms)
        Of(handle).send(WIM_CLOSE, nullptr);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakePrepare(HWAVEIN, LPWAVEHDR header, UINT)
{
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeUnprepare(HWAVEIN, LPWAVEHDR header, UINT)
{
    header->dwFlags &= ~static_cast<DWORD>(WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeAddBuffer(HWAVEIN handle, LPWAVEHDR header, UINT)
{
    FakeWaveIn& fake = Of(handle);
    if (fake.addResult != MMSYSERR_NOERROR)
        return fake.addResult;
    header->dwFlags |= WHDR_INQUEUE;
    std::lock_guard guard(fake.mutex);
    fake.held.push_back(header);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeStart(HWAVEIN handle) { return Of(handle).startResult; }

MMRESULT WINAPI FakeReset(HWAVEIN handle)
{
    FakeWaveIn& fake = Of(handle);
    while (fake.resetReturnsBuffers && fake.giveBack(0, 0)) {}
    return MMSYSERR_NOERROR;
}

const platform::WinmmCalls FakeCalls{&FakeOpen,      &FakeClose, &FakePrepare, &FakeUnprepare,
                                     &FakeAddBuffer, &FakeStart, &FakeReset};

// What the device's callback handed back, in order.
class Returned {
public:
    static void Callback(platform::WaveInHandle, std::uint32_t message, std::uintptr_t instance, std::uintptr_t param1,
                         std::uintptr_t)
    {
        if (message != WIM_DATA)
            return;
        auto& returned = *reinterpret_cast<Returned*>(instance);
        std::lock_guard guard(returned.mutex_);
        returned.headers_.push_back(reinterpret_cast<platform::WaveHeader*>(param1));
    }
    std::uintptr_t instance() { return reinterpret_cast<std::uintptr_t>(this); }
    std::vector<platform::WaveHeader*> headers()
    {
        std::lock_guard guard(mutex_);
        return headers_;
    }

private:
    std::mutex mutex_;
    std::vector<platform::WaveHeader*> headers_;
};

constexpr std::size_t BufferBytes = 64;

class WinmmLostDeviceTest : public ::testing::Test {
protected:
    void TearDown() override { TheFake = nullptr; }

    // Opens the fake as device 0 and starts it with `count` buffers added.
    platform::WaveInHandle openAndStart(platform::WinmmWaveInSystem& system, Returned& returned, std::size_t count)
    {
        TheFake = &fake;
        system.setEndListener(&end);
        platform::WaveInHandle device = nullptr;
        EXPECT_EQ(system.open(&device, 0, platform::WaveFormat{}, &Returned::Callback, returned.instance()),
                  MMSYSERR_NOERROR)
            << system.error();
        if (device == nullptr)
            return nullptr;
        data.assign(count, {});
        headers.assign(count, {});
        for (std::size_t i = 0; i < count; ++i) {
            headers[i].lpData = data[i].data();
            headers[i].dwBufferLength = BufferBytes;
            EXPECT_EQ(device->prepareHeader(headers[i]), MMSYSERR_NOERROR);
            EXPECT_EQ(device->addBuffer(headers[i]), MMSYSERR_NOERROR);
        }
        device->start();
        return device;
    }

    FakeWaveIn fake;
    platform::InputEndSignal end;
    std::vector<std::array<char, BufferBytes>> data;
    std::vector<platform::WaveHeader> headers;
};

struct LossCase {
    const char* name;
    std::function<void(FakeWaveIn&, platform::WaveInDevice&, platform::WaveHeader&)> fail;
    const char* told; // what the message says after the device's name
    std::chrono::milliseconds silenceLimit;
};

TEST_F(WinmmLostDeviceTest, AFailingDeviceIsToldAsALiveInputLost)
{
    const LossCase cases[] = {
        {"a buffer refused",
         [](FakeWaveIn& waveIn, platform::WaveInDevice& device, platform::WaveHeader& first) {
             ASSERT_TRUE(waveIn.giveBack('a', BufferBytes));
             waveIn.addResult = MMSYSERR_NODRIVER;
             EXPECT_EQ(device.addBuffer(first), MMSYSERR_NODRIVER);
         },
         " stopped: ", 60s},
        {"the start refused",
         [](FakeWaveIn& waveIn, platform::WaveInDevice& device, platform::WaveHeader&) {
             waveIn.startResult = MMSYSERR_NODRIVER;
             EXPECT_EQ(device.start(), MMSYSERR_NODRIVER);
         },
         " could not be started: ", 60s},
        {"closed unasked",
         [](FakeWaveIn& waveIn, platform::WaveInDevice&, platform::WaveHeader&) { waveIn.send(WIM_CLOSE, nullptr); },
         " was closed by the system", 60s},
        {"buffers no longer coming back", [](FakeWaveIn&, platform::WaveInDevice&, platform::WaveHeader&) {},
         " gave no audio back for 200 ms", 200ms},
    };
    for (const LossCase& loss : cases) {
        SCOPED_TRACE(loss.name);
        fake.addResult = MMSYSERR_NOERROR;
        fake.startResult = MMSYSERR_NOERROR;
        platform::WinmmWaveInSystem system(FakeCalls, {loss.silenceLimit, 100ms});
        Returned returned;
        const platform::WaveInHandle device = openAndStart(system, returned, 3);
        ASSERT_NE(device, nullptr);
        loss.fail(fake, *device, headers[0]);
        const std::optional<platform::InputEnd> told = end.wait(Patience);
        ASSERT_TRUE(told.has_value()) << "no loss told";
        EXPECT_TRUE(told->failed);
        EXPECT_TRUE(told->live);
        EXPECT_NE(told->message.find("Wave-input device 0 (\""), std::string::npos) << told->message;
        EXPECT_NE(told->message.find(loss.told), std::string::npos) << told->message;
        end.take();
        EXPECT_EQ(device->reset(), MMSYSERR_NOERROR);
        for (platform::WaveHeader& header : headers)
            EXPECT_EQ(device->unprepareHeader(header), MMSYSERR_NOERROR);
        EXPECT_EQ(system.close(device), MMSYSERR_NOERROR) << system.error();
        EXPECT_FALSE(end.peek().has_value()) << "told once per device";
        fake.held.clear();
    }
}

// A device stopped by us is not lost; one that keeps its buffers through a reset, or never
// confirms a close, is given up within the return limit.
TEST_F(WinmmLostDeviceTest, ADeviceThatHoldsOnIsGivenUpAndNeverTouchesOurMemoryAgain)
{
    struct HoldCase {
        const char* name;
        bool resetReturnsBuffers;
        bool closeConfirms;
    };
    for (const HoldCase& hold :
         {HoldCase{"buffers kept through a reset", false, true}, HoldCase{"a close never confirmed", true, false}}) {
        SCOPED_TRACE(hold.name);
        fake.resetReturnsBuffers = hold.resetReturnsBuffers;
        fake.closeConfirms = hold.closeConfirms;
        platform::WinmmWaveInSystem system(FakeCalls, {60s, 100ms});
        Returned returned;
        const platform::WaveInHandle device = openAndStart(system, returned, 3);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(fake.giveBack('r', 10));
        ASSERT_EQ(returned.headers().size(), 1u);
        EXPECT_EQ(headers[0].dwBytesRecorded, 10u);
        EXPECT_EQ(std::string(headers[0].lpData, 10), std::string(10, 'r')) << "what was recorded is ours";

        auto stopped = std::async(std::launch::async, [&] {
            const int reset = device->reset();
            for (platform::WaveHeader& header : headers)
                device->unprepareHeader(header);
            return std::pair{reset, system.close(device)};
        });
        const bool inTime = stopped.wait_for(Patience) == std::future_status::ready;
        if (!inTime) { // let the stuck call end, so that the test can
            fake.resetReturnsBuffers = true;
            while (fake.giveBack(0, 0)) {}
            fake.send(WIM_CLOSE, nullptr);
        }
        ASSERT_TRUE(inTime) << "reset or close waits for a device that holds on";
        const auto [reset, closed] = stopped.get();
        EXPECT_EQ(reset, MMSYSERR_NOERROR);
        EXPECT_EQ(closed, MMSYSERR_NOERROR) << system.error();
        EXPECT_EQ(returned.headers().size(), headers.size()) << "every header came back once";
        for (const platform::WaveHeader& header : headers)
            EXPECT_EQ(header.dwFlags & (WHDR_INQUEUE | WHDR_PREPARED), 0u);

        // Our buffers are ours again: whatever the device does now reaches none of them.
        for (auto& buffer : data)
            buffer.fill('-');
        while (fake.giveBack('x', BufferBytes)) {}
        fake.send(WIM_CLOSE, nullptr);
        for (const auto& buffer : data)
            EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string(BufferBytes, '-'));
        EXPECT_EQ(returned.headers().size(), headers.size()) << "no callback once given up";
        EXPECT_FALSE(end.peek().has_value()) << "a device we stopped is not lost";
        fake.held.clear();
        fake.callback = 0;
    }
}

} // namespace
