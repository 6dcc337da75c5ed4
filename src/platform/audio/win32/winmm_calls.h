// The waveIn calls the winmm backend makes on an open device, gathered so that a test can stand
// in for the system's: a device that fails, goes quiet or keeps its buffers.
//
// This header brings in the system's own: include it after every header of ours, whose
// constants share names with winmm's macros.
#pragma once

#include <windows.h>
#include <mmsystem.h>

namespace platform {

struct WinmmCalls {
    decltype(&::waveInOpen) open;
    decltype(&::waveInClose) close;
    decltype(&::waveInPrepareHeader) prepareHeader;
    decltype(&::waveInUnprepareHeader) unprepareHeader;
    decltype(&::waveInAddBuffer) addBuffer;
    decltype(&::waveInStart) start;
    decltype(&::waveInReset) reset;
};

// winmm's own functions.
const WinmmCalls& SystemWinmmCalls();

} // namespace platform
