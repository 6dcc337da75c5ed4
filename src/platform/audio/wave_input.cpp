#include "platform/audio/wave_input.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<WaveInSystem*> installed{nullptr};

} // namespace

void InstallWaveInSystem(WaveInSystem* system) { installed.store(system); }
WaveInSystem* InstalledWaveInSystem() { return installed.load(); }

std::uint32_t WaveInGetNumDevs()
{
    WaveInSystem* system = installed.load();
    return system ? system->deviceCount() : 0;
}

int WaveInGetDevCaps(std::uint32_t deviceId, WaveInCaps& caps)
{
    WaveInSystem* system = installed.load();
    return system ? system->deviceCaps(deviceId, caps) : MMSYSERR_BADDEVICEID;
}

int WaveInOpen(WaveInHandle* device, std::uint32_t deviceId, const WaveFormat& format, WaveInCallbackFunction callback,
               std::uintptr_t instance)
{
    return WaveInOpen(installed.load(), device, deviceId, format, callback, instance);
}

int WaveInOpen(WaveInSystem* system, WaveInHandle* device, std::uint32_t deviceId, const WaveFormat& format,
               WaveInCallbackFunction callback, std::uintptr_t instance)
{
    *device = nullptr;
    return system ? system->open(device, deviceId, format, callback, instance) : MMSYSERR_BADDEVICEID;
}

int WaveInPrepareHeader(WaveInHandle device, WaveHeader& header) { return device->prepareHeader(header); }
int WaveInUnprepareHeader(WaveInHandle device, WaveHeader& header) { return device->unprepareHeader(header); }
int WaveInAddBuffer(WaveInHandle device, WaveHeader& header) { return device->addBuffer(header); }
int WaveInStart(WaveInHandle device) { return device->start(); }
int WaveInReset(WaveInHandle device) { return device->reset(); }

int WaveInClose(WaveInHandle device) { return WaveInClose(installed.load(), device); }

int WaveInClose(WaveInSystem* system, WaveInHandle device)
{
    return system ? system->close(device) : MMSYSERR_BADDEVICEID;
}

} // namespace platform
