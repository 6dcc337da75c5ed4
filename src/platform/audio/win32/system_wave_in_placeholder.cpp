// Stands in for the winmm wave-input backend until it is part of the build: no devices, so the
// main window lists none and Start, which then opens WAVE_MAPPER, fails with its message box.
// The winmm backend defines SystemWaveInSystem() in this file's place.
#include "platform/audio/wave_in_sources.h"

namespace platform {

WaveInSystem& SystemWaveInSystem()
{
    static SourceWaveInSystem none;
    return none;
}

} // namespace platform
