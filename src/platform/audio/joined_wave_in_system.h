// Two wave-input systems as one: the devices of the first (the machine's own), then those of the
// second (the recordings a program was given), numbered on. A front end lists and opens them as
// one device list, whatever kind of system each part is. WAVE_MAPPER stands for the first device
// of the whole list.
#pragma once

#include "platform/audio/wave_input.h"

#include <map>
#include <mutex>

namespace platform {

class JoinedWaveInSystem final : public WaveInSystem {
public:
    // Both outlive this one.
    JoinedWaveInSystem(WaveInSystem& first, WaveInSystem& second) : first_(first), second_(second) {}

    std::uint32_t deviceCount() override;
    int deviceCaps(std::uint32_t deviceId, WaveInCaps& caps) override;
    int open(WaveInHandle* device, std::uint32_t deviceId, const WaveFormat& format, WaveInCallbackFunction callback,
             std::uintptr_t instance) override;
    int close(WaveInHandle device) override;

private:
    // The part that holds the device, and its number there; nullptr past the end.
    WaveInSystem* part(std::uint32_t deviceId, std::uint32_t& idInPart);

    WaveInSystem& first_;
    WaveInSystem& second_;
    std::mutex mutex_;
    std::map<WaveInHandle, WaveInSystem*> opened_; // each open device and the part that opened it
};

} // namespace platform
