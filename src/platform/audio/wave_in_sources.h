// A wave-input system assembled from sources: the ALSA capture devices, recordings, streams,
// in the order added. Device n is the n-th source; WAVE_MAPPER stands for the first.
#pragma once

#include "platform/audio/buffered_wave_device.h"
#include "platform/audio/wave_input.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// Something that can be opened as a capture device, any number of times one after another.
class WaveInSource {
public:
    virtual ~WaveInSource() = default;
    virtual WaveInCaps caps() = 0;
    // On success `device` holds the new device, not yet started.
    virtual int open(std::unique_ptr<BufferedWaveInDevice>& device, const WaveFormat& format,
                     WaveInCallbackFunction callback, std::uintptr_t instance) = 0;
};

class SourceWaveInSystem final : public WaveInSystem {
public:
    SourceWaveInSystem() = default;
    ~SourceWaveInSystem() override;
    SourceWaveInSystem(const SourceWaveInSystem&) = delete;
    SourceWaveInSystem& operator=(const SourceWaveInSystem&) = delete;

    void add(std::unique_ptr<WaveInSource> source);
    void add(std::vector<std::unique_ptr<WaveInSource>> sources);

    std::uint32_t deviceCount() override;
    int deviceCaps(std::uint32_t deviceId, WaveInCaps& caps) override;
    int open(WaveInHandle* device, std::uint32_t deviceId, const WaveFormat& format, WaveInCallbackFunction callback,
             std::uintptr_t instance) override;
    int close(WaveInHandle device) override;

private:
    WaveInSource* find(std::uint32_t deviceId);

    std::mutex mutex_;
    std::vector<std::unique_ptr<WaveInSource>> sources_;
    std::vector<std::unique_ptr<BufferedWaveInDevice>> open_; // before sources_ goes
};

} // namespace platform
