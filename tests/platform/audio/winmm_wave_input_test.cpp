// The winmm backend through the real services: Wine's winmm on a private PulseAudio server
// whose default source is the monitor of a null sink (scripts/pulse-sink.sh, started by the
// suite's fixture), which delivers silence in real time.
#include "capture/capture_control.h"
#include "platform/audio/win32/winmm_wave_input.h"
#include "platform/core/sync.h"
#include "platform/core/text_encoding.h"
#include "support/headless_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

// The system's headers last, after every header of ours: their macros share our constants' names.
#include <windows.h>
#include <mmsystem.h>

using namespace std::chrono_literals;

namespace {

constexpr auto Patience = 20s; // how long the tests wait for the system before failing

struct Notice {
    std::uint32_t message = 0;
    platform::WaveHeader* header = nullptr;
    std::uintptr_t slot = 0;
    std::uint32_t bytesRecorded = 0;
    std::uint32_t flags = 0;
};

// What the device's callback reported, in order. The callback does only what winmm allows:
// it enters a critical section and sets an event.
class Notices {
public:
    Notices()
    {
        lock_.create();
        arrived_.create();
    }
    ~Notices()
    {
        arrived_.close();
        lock_.destroy();
    }

    static void Callback(platform::WaveInHandle, std::uint32_t message, std::uintptr_t instance, std::uintptr_t param1,
                         std::uintptr_t)
    {
        auto& notices = *reinterpret_cast<Notices*>(instance);
        Notice notice;
        notice.message = message;
        notice.header = reinterpret_cast<platform::WaveHeader*>(param1);
        if (notice.header != nullptr) {
            notice.slot = notice.header->dwUser;
            notice.bytesRecorded = notice.header->dwBytesRecorded;
            notice.flags = notice.header->dwFlags;
        }
        {
            const platform::ScopedLock guard(notices.lock_);
            if (notices.count_ < notices.list_.size())
                notices.list_[notices.count_++] = notice;
        }
        notices.arrived_.set();
    }
    std::uintptr_t instance() { return reinterpret_cast<std::uintptr_t>(this); }

    std::vector<Notice> taken()
    {
        const platform::ScopedLock guard(lock_);
        return {list_.begin(), list_.begin() + static_cast<std::ptrdiff_t>(count_)};
    }
    std::vector<Notice> data()
    {
        std::vector<Notice> all = taken();
        std::erase_if(all, [](const Notice& n) { return n.message != WIM_DATA; });
        return all;
    }
    // Waits until `count` buffers have come back; false when they do not in time.
    bool waitForData(std::size_t count)
    {
        const auto until = std::chrono::steady_clock::now() + Patience;
        while (data().size() < count) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            arrived_.wait(100ms);
        }
        return true;
    }

private:
    platform::Lock lock_;
    platform::Event arrived_;
    std::array<Notice, 4096> list_{}; // nothing is allocated on the system's thread
    std::size_t count_ = 0;
};

struct Buffers {
    explicit Buffers(std::size_t count) : headers(count), data(count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            headers[i].lpData = data[i].data();
            headers[i].dwBufferLength = static_cast<std::uint32_t>(data[i].size());
            headers[i].dwUser = i;
        }
    }
    std::vector<platform::WaveHeader> headers;
    std::vector<std::array<char, 512>> data;
};

class WinmmTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(system.deviceCount(), 0u) << "no waveIn device: is PULSE_SERVER set?"; }

    platform::WaveInHandle open()
    {
        platform::WaveInHandle device = nullptr;
        EXPECT_EQ(system.open(&device, 0, platform::WaveFormat{}, &Notices::Callback, notices.instance()),
                  MMSYSERR_NOERROR)
            << system.error();
        return device;
    }

    platform::WinmmWaveInSystem& system = platform::SystemWinmmWaveInSystem();
    Notices notices;
};

TEST_F(WinmmTest, DevicesAreTheSystemsWithNamesInWindows1252)
{
    ASSERT_EQ(system.deviceCount(), ::waveInGetNumDevs());
    for (std::uint32_t id = 0; id < system.deviceCount(); ++id) {
        WAVEINCAPSW caps{};
        ASSERT_EQ(::waveInGetDevCapsW(id, &caps, sizeof caps), MMSYSERR_NOERROR);
        platform::WaveInCaps ours;
        ASSERT_EQ(system.deviceCaps(id, ours), MMSYSERR_NOERROR);
        const std::u16string name(caps.szPname, std::find(std::begin(caps.szPname), std::end(caps.szPname), L'\0'));
        EXPECT_EQ(ours.name, platform::Utf16ToWindows1252(name));
        EXPECT_FALSE(ours.name.empty());
        EXPECT_EQ(ours.supports11025Mono16, (caps.dwFormats & WAVE_FORMAT_1M16) != 0);
    }
    platform::WaveInCaps none;
    EXPECT_EQ(system.deviceCaps(system.deviceCount(), none), MMSYSERR_BADDEVICEID);
    EXPECT_TRUE(&platform::SystemWaveInSystem() == &system);
}

TEST_F(WinmmTest, BuffersComeBackAsOurHeadersInTheOrderTheyWereAdded)
{
    const platform::WaveInHandle device = open();
    ASSERT_NE(device, nullptr);
    Buffers buffers(6);
    for (platform::WaveHeader& header : buffers.headers) {
        ASSERT_EQ(device->prepareHeader(header), MMSYSERR_NOERROR);
        EXPECT_EQ(header.dwFlags, static_cast<std::uint32_t>(WHDR_PREPARED));
        ASSERT_EQ(device->addBuffer(header), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(device->start(), MMSYSERR_NOERROR);
    // Each buffer that comes back goes in again, as the capture worker hands them back.
    const std::size_t rounds = 3 * buffers.headers.size();
    for (std::size_t returned = 0; returned < rounds; ++returned) {
        ASSERT_TRUE(notices.waitForData(returned + 1)) << "only " << returned << " buffers came back";
        platform::WaveHeader& header = *notices.data()[returned].header;
        ASSERT_EQ(device->addBuffer(header), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(device->reset(), MMSYSERR_NOERROR);
    const std::vector<Notice> data = notices.data();
    ASSERT_EQ(data.size(), rounds + buffers.headers.size()) << "reset returns every buffer it held";
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::size_t slot = i % buffers.headers.size();
        EXPECT_EQ(data[i].header, &buffers.headers[slot]) << "delivery " << i;
        EXPECT_EQ(data[i].slot, slot) << "delivery " << i;
        EXPECT_EQ(data[i].flags, static_cast<std::uint32_t>(WHDR_DONE | WHDR_PREPARED)) << "delivery " << i;
        if (i < rounds)
            EXPECT_EQ(data[i].bytesRecorded, 512u) << "delivery " << i;
        else
            EXPECT_LE(data[i].bytesRecorded, 512u) << "delivery " << i;
    }
    for (platform::WaveHeader& header : buffers.headers) {
        EXPECT_EQ(device->unprepareHeader(header), MMSYSERR_NOERROR);
        EXPECT_EQ(header.dwFlags, static_cast<std::uint32_t>(WHDR_DONE));
    }
    ASSERT_EQ(system.close(device), MMSYSERR_NOERROR);
    const std::vector<Notice> all = notices.taken();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all.front().message, static_cast<std::uint32_t>(WIM_OPEN));
    EXPECT_EQ(all.back().message, static_cast<std::uint32_t>(WIM_CLOSE));
}

TEST_F(WinmmTest, RefusesWhatWinmmRefuses)
{
    const platform::WaveInHandle device = open();
    ASSERT_NE(device, nullptr);
    Buffers buffers(2);
    platform::WaveHeader& first = buffers.headers[0];
    EXPECT_EQ(device->addBuffer(first), WAVERR_UNPREPARED);
    platform::WaveHeader empty;
    EXPECT_EQ(device->prepareHeader(empty), MMSYSERR_INVALPARAM);
    ASSERT_EQ(device->prepareHeader(first), MMSYSERR_NOERROR);
    ASSERT_EQ(device->prepareHeader(first), MMSYSERR_NOERROR) << "preparing again changes nothing";
    ASSERT_EQ(device->addBuffer(first), MMSYSERR_NOERROR);
    EXPECT_EQ(device->addBuffer(first), WAVERR_STILLPLAYING);
    EXPECT_EQ(device->unprepareHeader(first), WAVERR_STILLPLAYING);
    EXPECT_EQ(system.close(device), WAVERR_STILLPLAYING);
    EXPECT_FALSE(system.error().empty());
    ASSERT_EQ(device->reset(), MMSYSERR_NOERROR);
    EXPECT_EQ(notices.data().size(), 1u) << "never started: reset still returns the buffer";
    EXPECT_EQ(device->unprepareHeader(first), MMSYSERR_NOERROR);
    EXPECT_EQ(device->unprepareHeader(buffers.headers[1]), MMSYSERR_NOERROR) << "never prepared";
    EXPECT_EQ(system.close(device), MMSYSERR_NOERROR);
    EXPECT_EQ(system.close(device), MMSYSERR_INVALHANDLE) << "closed already";
}

TEST_F(WinmmTest, AnOpenThatFailsSaysWhy)
{
    platform::WaveInHandle device = nullptr;
    const std::uint32_t missing = system.deviceCount();
    EXPECT_EQ(system.open(&device, missing, platform::WaveFormat{}, &Notices::Callback, notices.instance()),
              MMSYSERR_BADDEVICEID);
    EXPECT_EQ(device, nullptr);
    EXPECT_NE(system.error().find("Cannot open wave-input device " + std::to_string(missing)), std::string::npos)
        << system.error();
    platform::WaveFormat unknown;
    unknown.formatTag = 0x7777;
    EXPECT_NE(system.open(&device, 0, unknown, &Notices::Callback, notices.instance()), MMSYSERR_NOERROR);
    EXPECT_EQ(device, nullptr);
    EXPECT_TRUE(notices.taken().empty()) << "no WIM_OPEN without an open";
}

// The capture code of the receiver on winmm: its 43 buffers circulate, blocks reach the worker,
// and stopping and closing takes every buffer back.
TEST_F(WinmmTest, CaptureRunsOnTheSystemsDeviceAndStopsCleanly)
{
    DecoderContext context;
    platform::HeadlessDialog window;
    context.MainWindowHandle = &window;
    context.ThresholdFactor = 8;
    platform::InstallWaveInSystem(&system);
    capture::InitCaptureContext(context);
    ASSERT_EQ(capture::StartCapture(context, 0), 1) << system.error();
    int redraws = 0;
    const auto until = std::chrono::steady_clock::now() + Patience;
    while (redraws < 3 && std::chrono::steady_clock::now() < until)
        if (const auto message = window.takeMessage(100ms); message && message->message == capture::RedrawMessage)
            ++redraws;
    EXPECT_EQ(redraws, 3) << "the worker saw no blocks";
    capture::StopCapture(context);
    capture::CloseCapture(context);
    EXPECT_EQ(context.WaveInHandle, nullptr);
    EXPECT_TRUE(window.messageBoxes().empty());
    capture::ReleaseCaptureContext(context);
    platform::InstallWaveInSystem(nullptr);
}

} // namespace
