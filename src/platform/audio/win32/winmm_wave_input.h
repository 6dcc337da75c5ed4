// Wave input on Windows: the system's own waveIn devices (winmm), each opened with a function
// callback that hands our buffer headers back in the order they were added.
//
// Every prepared WaveHeader has a WAVEHDR of its own, with a buffer of the backend's, held by
// the device for as long as the header stays prepared; the WAVEHDR's dwUser leads back to our
// header, so the system's callback finds it without a search, copies what was recorded,
// dwBytesRecorded and the flags across and calls ours with our header. The callback runs on the
// system's thread, where winmm allows only a few calls: ours copies, queues the buffer and
// signals an event, under a lock that only a reset giving the device up shares.
//
// A device is lost when winmm refuses a buffer or a start, sends WIM_CLOSE unasked, or, started,
// gives no buffer back for the silence limit: a thread of the device's own then tells the end
// listener, once. reset() waits for the buffers the device held at most the return limit, and
// close() as long for WIM_CLOSE; a device that keeps them is given up: our headers are handed
// back at once, and the device with its buffers is kept, never called again, until the process
// ends, so that whatever the system returns late lands in memory that is still ours.
#pragma once

#include "platform/audio/input_end.h"
#include "platform/audio/wave_input.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class WinmmWaveInDevice;
struct WinmmCalls; // winmm_calls.h

struct WinmmPatience {
    // A started device whose buffers stop coming back for this long is taken as lost.
    std::chrono::milliseconds silenceLimit{3000};
    // How long reset waits for the buffers and close for WIM_CLOSE before the device is given up.
    std::chrono::milliseconds returnLimit{1000};
};

class WinmmWaveInSystem final : public WaveInSystem {
public:
    WinmmWaveInSystem(); // winmm's own calls, the patience above
    WinmmWaveInSystem(const WinmmCalls& calls, WinmmPatience patience);
    ~WinmmWaveInSystem() override;
    WinmmWaveInSystem(const WinmmWaveInSystem&) = delete;
    WinmmWaveInSystem& operator=(const WinmmWaveInSystem&) = delete;

    // Told (on the device's thread) of a device lost; devices opened from now on tell it,
    // nullptr none. It outlives them.
    void setEndListener(InputEndListener* listener);

    std::uint32_t deviceCount() override;
    // The name converted to Windows-1252 bytes; supports11025Mono16 from WAVE_FORMAT_1M16.
    int deviceCaps(std::uint32_t deviceId, WaveInCaps& caps) override;
    int open(WaveInHandle* device, std::uint32_t deviceId, const WaveFormat& format, WaveInCallbackFunction callback,
             std::uintptr_t instance) override;
    int close(WaveInHandle device) override;

    // Why the latest open or close failed, in the system's words; empty after a success.
    std::string error();

private:
    const WinmmCalls& calls_;
    const WinmmPatience patience_;
    std::mutex mutex_;
    InputEndListener* endListener_ = nullptr;
    std::vector<std::unique_ptr<WinmmWaveInDevice>> open_;
    std::vector<std::unique_ptr<WinmmWaveInDevice>> givenUp_; // closed while the system held on to them
    std::string error_;
};

// The system's devices, as SystemWaveInSystem() gives them on Windows.
WinmmWaveInSystem& SystemWinmmWaveInSystem();

} // namespace platform
