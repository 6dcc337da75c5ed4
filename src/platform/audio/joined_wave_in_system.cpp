#include "platform/audio/joined_wave_in_system.h"

namespace platform {

WaveInSystem* JoinedWaveInSystem::part(std::uint32_t deviceId, std::uint32_t& idInPart)
{
    if (deviceId == WAVE_MAPPER)
        deviceId = 0;
    const std::uint32_t inFirst = first_.deviceCount();
    if (deviceId < inFirst) {
        idInPart = deviceId;
        return &first_;
    }
    idInPart = deviceId - inFirst;
    return idInPart < second_.deviceCount() ? &second_ : nullptr;
}

std::uint32_t JoinedWaveInSystem::deviceCount() { return first_.deviceCount() + second_.deviceCount(); }

int JoinedWaveInSystem::deviceCaps(std::uint32_t deviceId, WaveInCaps& caps)
{
    std::uint32_t idInPart = 0;
    WaveInSystem* const holder = part(deviceId, idInPart);
    return holder != nullptr ? holder->deviceCaps(idInPart, caps) : MMSYSERR_BADDEVICEID;
}

int JoinedWaveInSystem::open(WaveInHandle* device, std::uint32_t deviceId, const WaveFormat& format,
                             WaveInCallbackFunction callback, std::uintptr_t instance)
{
    std::uint32_t idInPart = 0;
    WaveInSystem* const holder = part(deviceId, idInPart);
    if (holder == nullptr)
        return MMSYSERR_BADDEVICEID;
    WaveInHandle opened = nullptr;
    const int result = holder->open(&opened, idInPart, format, callback, instance);
    if (result != MMSYSERR_NOERROR)
        return result;
    {
        const std::lock_guard guard(mutex_);
        opened_[opened] = holder;
    }
    *device = opened;
    return MMSYSERR_NOERROR;
}

int JoinedWaveInSystem::close(WaveInHandle device)
{
    WaveInSystem* holder = nullptr;
    {
        const std::lock_guard guard(mutex_);
        const auto found = opened_.find(device);
        if (found == opened_.end())
            return MMSYSERR_INVALPARAM;
        holder = found->second;
    }
    const int result = holder->close(device);
    if (result == MMSYSERR_NOERROR) {
        const std::lock_guard guard(mutex_);
        opened_.erase(device);
    }
    return result;
}

} // namespace platform
