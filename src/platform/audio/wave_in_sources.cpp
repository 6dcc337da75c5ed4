#include "platform/audio/wave_in_sources.h"

#include <algorithm>

namespace platform {

SourceWaveInSystem::~SourceWaveInSystem() { open_.clear(); }

void SourceWaveInSystem::add(std::unique_ptr<WaveInSource> source)
{
    std::lock_guard guard(mutex_);
    sources_.push_back(std::move(source));
}

void SourceWaveInSystem::add(std::vector<std::unique_ptr<WaveInSource>> sources)
{
    for (auto& source : sources)
        add(std::move(source));
}

WaveInSource* SourceWaveInSystem::find(std::uint32_t deviceId)
{
    if (deviceId == WAVE_MAPPER)
        deviceId = 0;
    return deviceId < sources_.size() ? sources_[deviceId].get() : nullptr;
}

std::uint32_t SourceWaveInSystem::deviceCount()
{
    std::lock_guard guard(mutex_);
    return static_cast<std::uint32_t>(sources_.size());
}

int SourceWaveInSystem::deviceCaps(std::uint32_t deviceId, WaveInCaps& caps)
{
    std::lock_guard guard(mutex_);
    WaveInSource* source = find(deviceId);
    if (!source)
        return MMSYSERR_BADDEVICEID;
    caps = source->caps();
    return MMSYSERR_NOERROR;
}

int SourceWaveInSystem::open(WaveInHandle* device, std::uint32_t deviceId, const WaveFormat& format,
                             WaveInCallbackFunction callback, std::uintptr_t instance)
{
    std::unique_ptr<BufferedWaveInDevice> opened;
    BufferedWaveInDevice* raw = nullptr;
    {
        std::lock_guard guard(mutex_);
        WaveInSource* source = find(deviceId);
        if (!source)
            return MMSYSERR_BADDEVICEID;
        if (const int result = source->open(opened, format, callback, instance); result != MMSYSERR_NOERROR)
            return result;
        raw = opened.get();
        open_.push_back(std::move(opened));
        *device = raw;
    }
    raw->announceOpen();
    return MMSYSERR_NOERROR;
}

int SourceWaveInSystem::close(WaveInHandle device)
{
    std::unique_ptr<BufferedWaveInDevice> closing;
    {
        std::lock_guard guard(mutex_);
        const auto it = std::find_if(open_.begin(), open_.end(), [&](const auto& d) { return d.get() == device; });
        if (it == open_.end())
            return MMSYSERR_INVALPARAM;
        if (const int result = (*it)->close(); result != MMSYSERR_NOERROR)
            return result;
        closing = std::move(*it);
        open_.erase(it);
    }
    return MMSYSERR_NOERROR;
}

} // namespace platform
