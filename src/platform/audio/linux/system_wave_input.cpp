// The system's wave-input devices on Linux: the ALSA capture devices, "default" first.
#include "platform/audio/alsa/alsa_capture.h"
#include "platform/audio/wave_in_sources.h"

#include <mutex>

namespace platform {

WaveInSystem& SystemWaveInSystem()
{
    static SourceWaveInSystem system;
    static std::once_flag listed;
    std::call_once(listed, [] { system.add(AlsaCaptureSources()); });
    return system;
}

} // namespace platform
