// Wave input on Windows: the system's own waveIn devices (winmm), each opened with a function
// callback that hands our buffer headers back in the order they were added.
//
// Every prepared WaveHeader has a WAVEHDR of its own, held by the device for as long as the
// header stays prepared; the WAVEHDR's dwUser leads back to our header, so the system's
// callback finds it without a search and without a lock, copies dwBytesRecorded and the flags
// across and calls ours with our header. The callback runs on the system's thread, where winmm
// allows only a few calls: ours only queues the buffer and signals an event.
//
// reset() returns only once every buffer the device held has come back through the callback,
// and close() once WIM_CLOSE has been passed on, so that no callback comes afterwards.
#pragma once

#include "platform/audio/wave_input.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class WinmmWaveInDevice;

class WinmmWaveInSystem final : public WaveInSystem {
public:
    WinmmWaveInSystem();
    ~WinmmWaveInSystem() override;
    WinmmWaveInSystem(const WinmmWaveInSystem&) = delete;
    WinmmWaveInSystem& operator=(const WinmmWaveInSystem&) = delete;

    std::uint32_t deviceCount() override;
    // The name converted to Windows-1252 bytes; supports11025Mono16 from WAVE_FORMAT_1M16.
    int deviceCaps(std::uint32_t deviceId, WaveInCaps& caps) override;
    int open(WaveInHandle* device, std::uint32_t deviceId, const WaveFormat& format, WaveInCallbackFunction callback,
             std::uintptr_t instance) override;
    int close(WaveInHandle device) override;

    // Why the latest open or close failed, in the system's words; empty after a success.
    std::string error();

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<WinmmWaveInDevice>> open_;
    std::string error_;
};

// The system's devices, as SystemWaveInSystem() gives them on Windows.
WinmmWaveInSystem& SystemWinmmWaveInSystem();

} // namespace platform
