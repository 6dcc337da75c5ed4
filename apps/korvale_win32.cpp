// korvale.exe: the desktop receiver on Windows. The main window from the system's dialog
// manager, the settings in the registry, capture from the system's wave-input devices, the log
// in the current directory; a device lost is opened again.
#include "capture/input_end_relay.h"
#include "platform/audio/win32/winmm_wave_input.h"
#include "platform/core/installed.h"
#include "platform/window/win32/win32_window_system.h"
#include "resources/resources.h"
#include "ui/win_main.h"

int main()
{
    platform::win32::Win32WindowSystem windowSystem;
    const platform::Instance instance{resources::KorvaleResources(), &windowSystem};
    capture::InputEndRelay inputEnd(TheDecoderContext());
    platform::WinmmWaveInSystem& waveIn = platform::SystemWinmmWaveInSystem();
    waveIn.setEndListener(&inputEnd);
    const platform::Installed<platform::WaveInSystem, platform::InstallWaveInSystem> devices(waveIn);
    const int status = WinMain(&instance);
    waveIn.setEndListener(nullptr);
    return status;
}
