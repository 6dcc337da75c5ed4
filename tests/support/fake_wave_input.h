// A scriptable wave-input system for tests: devices with names and format support, opens and
// header preparations that fail on request, a count of every call, and buffers that a test
// "records" into one by one. Filled buffers come back through the callback as a real device
// returns them, on the calling thread or on a thread of its own.
#pragma once

#include "platform/audio/input_end.h"
#include "platform/audio/wave_input.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct FakeWaveInCalls {
    int prepare = 0;
    int unprepare = 0;
    int add = 0;
    int start = 0;
    int reset = 0;
    int close = 0;
};

enum class CallbackThread { caller, own };

class FakeWaveInDevice final : public WaveInDevice {
public:
    struct Setup {
        std::uint32_t deviceId = 0;
        WaveFormat format;
        WaveInCallbackFunction callback = nullptr;
        std::uintptr_t instance = 0;
        int failPrepareAt = -1; // the prepareHeader call (from 0) that fails; -1 for none
        std::function<void(FakeWaveInDevice&)> startHook;
        InputEndListener* endListener = nullptr;
    };
    explicit FakeWaveInDevice(Setup setup);

    int prepareHeader(WaveHeader& header) override;
    int unprepareHeader(WaveHeader& header) override;
    int addBuffer(WaveHeader& header) override;
    int start() override;
    int reset() override;

    // Fills the oldest buffer held with the samples (as many as fit), reports bytesRecorded (at
    // most the buffer's length) and returns the buffer through the callback with WIM_DATA. False
    // when the device is not recording or holds no buffer.
    bool record(std::span<const std::int16_t> samples, std::uint32_t bytesRecorded,
                CallbackThread thread = CallbackThread::caller);
    bool record(std::span<const std::int16_t> samples, CallbackThread thread = CallbackThread::caller);

    // The input is over: the end listener (if any) is told, as a backend tells it after its
    // last buffer.
    void endInput(const InputEnd& end, CallbackThread thread = CallbackThread::caller);

    FakeWaveInCalls calls() const;
    // Calls a real device refuses: adding an unprepared or held buffer, unpreparing a held one,
    // closing while buffers are held.
    int misuses() const;
    std::size_t heldCount() const;
    bool holds(const WaveHeader& header) const;
    std::size_t preparedCount() const;
    bool recording() const;
    bool closed() const;
    std::uint32_t deviceId() const { return setup_.deviceId; }
    WaveFormat format() const { return setup_.format; }

    // The system's side of opening and closing: the WIM_OPEN and WIM_CLOSE notifications.
    void notifyOpen();
    int close();

private:
    void deliver(WaveHeader* header);
    void deliverOnThread(WaveHeader* header, CallbackThread thread);

    Setup setup_;
    mutable std::mutex mutex_;
    std::condition_variable callbacksDone_;
    int callbacksInFlight_ = 0;
    std::deque<WaveHeader*> held_;
    std::set<const WaveHeader*> prepared_;
    FakeWaveInCalls calls_;
    int misuses_ = 0;
    bool recording_ = false;
    bool closed_ = false;
};

class FakeWaveInSystem final : public WaveInSystem {
public:
    void addDevice(std::string name, bool supports11025Mono16);
    void failOpens(bool fail);
    // For devices opened from now on: the prepareHeader call (from 0) that fails; -1 for none.
    void failPrepareAt(int call);
    // For devices opened from now on: runs on the starting thread each time start() is called.
    void setStartHook(std::function<void(FakeWaveInDevice&)> hook);
    // For devices opened from now on: told when a test ends their input (endInput).
    void setEndListener(InputEndListener* listener);

    std::uint32_t deviceCount() override;
    int deviceCaps(std::uint32_t deviceId, WaveInCaps& caps) override;
    int open(WaveInHandle* device, std::uint32_t deviceId, const WaveFormat& format, WaveInCallbackFunction callback,
             std::uintptr_t instance) override;
    int close(WaveInHandle device) override;

    int openCalls() const;
    // Every device opened so far, closed ones included, oldest first.
    std::vector<FakeWaveInDevice*> openedDevices() const;
    FakeWaveInDevice* lastDevice() const;

private:
    mutable std::mutex mutex_;
    std::vector<WaveInCaps> caps_;
    bool failOpens_ = false;
    int failPrepareAt_ = -1;
    std::function<void(FakeWaveInDevice&)> startHook_;
    InputEndListener* endListener_ = nullptr;
    int openCalls_ = 0;
    std::vector<std::unique_ptr<FakeWaveInDevice>> devices_;
};

} // namespace platform
