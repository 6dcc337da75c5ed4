// Wave input: the sound-card capture service the capture code calls, with the names, codes and
// buffer headers of the wave-input interface the Windows build serves it with. A WaveInSystem
// lists the capture devices and opens one; an open WaveInDevice records into buffers handed
// to it and returns each filled buffer through the callback, on a thread of its own.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
inline constexpr std::uint32_t WAVE_MAPPER = 0xFFFFFFFFu; // device ID -1: the default input

struct WaveFormat {
    std::uint16_t formatTag = WAVE_FORMAT_PCM;
    std::uint16_t channels = 1;
    std::uint32_t samplesPerSec = 11025;
    std::uint32_t avgBytesPerSec = 22050;
    std::uint16_t blockAlign = 2;
    std::uint16_t bitsPerSample = 16;
    std::uint16_t cbSize = 0;
};

// Header flags kept by the device.
inline constexpr std::uint32_t WHDR_DONE = 0x01;
inline constexpr std::uint32_t WHDR_PREPARED = 0x02;
inline constexpr std::uint32_t WHDR_INQUEUE = 0x10;

struct WaveHeader {
    char* lpData = nullptr;
    std::uint32_t dwBufferLength = 0;
    std::uint32_t dwBytesRecorded = 0;
    std::uintptr_t dwUser = 0;
    std::uint32_t dwFlags = 0;
};

// Callback messages: WIM_DATA carries the filled WaveHeader* as param1.
inline constexpr std::uint32_t WIM_OPEN = 0x3BE;
inline constexpr std::uint32_t WIM_CLOSE = 0x3BF;
inline constexpr std::uint32_t WIM_DATA = 0x3C0;

// Results: 0 for success, anything else an error.
inline constexpr int MMSYSERR_NOERROR = 0;
inline constexpr int MMSYSERR_ERROR = 1;
inline constexpr int MMSYSERR_BADDEVICEID = 2;
inline constexpr int MMSYSERR_ALLOCATED = 4;
inline constexpr int MMSYSERR_INVALHANDLE = 5;
inline constexpr int MMSYSERR_NOMEM = 7;
inline constexpr int MMSYSERR_INVALPARAM = 11;
inline constexpr int WAVERR_BADFORMAT = 32;
inline constexpr int WAVERR_STILLPLAYING = 33; // the device still holds buffers
inline constexpr int WAVERR_UNPREPARED = 34;

class WaveInDevice;
using WaveInHandle = WaveInDevice*;

using WaveInCallbackFunction = void (*)(WaveInHandle device, std::uint32_t message, std::uintptr_t instance,
                                        std::uintptr_t param1, std::uintptr_t param2);

struct WaveInCaps {
    std::string name;
    bool supports11025Mono16 = false; // the WAVE_FORMAT_1M16 capability
    std::string records;              // what it can record, for a list ("1 to 2 channels, 8000 to 48000 Hz");
                                      // empty where the system does not say
};

// An open capture device.
class WaveInDevice {
public:
    virtual ~WaveInDevice() = default;
    virtual int prepareHeader(WaveHeader& header) = 0;
    virtual int unprepareHeader(WaveHeader& header) = 0;
    // Queues a prepared buffer for recording; buffers are filled in the order they were added.
    virtual int addBuffer(WaveHeader& header) = 0;
    virtual int start() = 0;
    // Stops recording and hands every buffer still held back through the callback (WIM_DATA)
    // before returning; afterwards no callback runs until buffers are added and started again.
    virtual int reset() = 0;
};

class WaveInSystem {
public:
    virtual ~WaveInSystem() = default;
    virtual std::uint32_t deviceCount() = 0;
    virtual int deviceCaps(std::uint32_t deviceId, WaveInCaps& caps) = 0;
    // deviceId may be WAVE_MAPPER. On success *device is the open device; it sends WIM_OPEN.
    virtual int open(WaveInHandle* device, std::uint32_t deviceId, const WaveFormat& format,
                     WaveInCallbackFunction callback, std::uintptr_t instance) = 0;
    // Closes and frees an open device (WIM_CLOSE); fails while it still holds buffers.
    virtual int close(WaveInHandle device) = 0;
};

// The system in use; front ends and tests install theirs before capture starts. With none
// installed there are no devices and every open fails.
void InstallWaveInSystem(WaveInSystem* system);
WaveInSystem* InstalledWaveInSystem();

// The machine's own capture devices: on Linux the ALSA devices, "default" first; on Windows
// the waveIn devices. Listed at the first call; the same object for the rest of the program.
WaveInSystem& SystemWaveInSystem();

std::uint32_t WaveInGetNumDevs();
int WaveInGetDevCaps(std::uint32_t deviceId, WaveInCaps& caps);
int WaveInOpen(WaveInHandle* device, std::uint32_t deviceId, const WaveFormat& format, WaveInCallbackFunction callback,
               std::uintptr_t instance);
// The same on a system of the caller's (a receiver's own), nullptr meaning none.
int WaveInOpen(WaveInSystem* system, WaveInHandle* device, std::uint32_t deviceId, const WaveFormat& format,
               WaveInCallbackFunction callback, std::uintptr_t instance);
int WaveInPrepareHeader(WaveInHandle device, WaveHeader& header);
int WaveInUnprepareHeader(WaveInHandle device, WaveHeader& header);
int WaveInAddBuffer(WaveInHandle device, WaveHeader& header);
int WaveInStart(WaveInHandle device);
int WaveInReset(WaveInHandle device);
int WaveInClose(WaveInHandle device);
int WaveInClose(WaveInSystem* system, WaveInHandle device);

} // namespace platform
