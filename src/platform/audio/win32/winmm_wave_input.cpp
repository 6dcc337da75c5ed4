#include "platform/audio/win32/winmm_wave_input.h"

#include "platform/core/crt.h"
#include "platform/core/text_encoding.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace {

// Our spellings of the values we share with winmm, taken before its headers bring in macros of
// the same names; checked against the system's below. Results from winmm are passed on as ours.
constexpr std::uint32_t OurDone = platform::WHDR_DONE;
constexpr std::uint32_t OurPrepared = platform::WHDR_PREPARED;
constexpr std::uint32_t OurInQueue = platform::WHDR_INQUEUE;
constexpr std::uint32_t OurOpen = platform::WIM_OPEN;
constexpr std::uint32_t OurData = platform::WIM_DATA;
constexpr std::uint32_t OurClose = platform::WIM_CLOSE;
constexpr std::uint32_t OurMapper = platform::WAVE_MAPPER;
constexpr int OurNoError = platform::MMSYSERR_NOERROR;
constexpr int OurBadDeviceId = platform::MMSYSERR_BADDEVICEID;
constexpr int OurInvalidHandle = platform::MMSYSERR_INVALHANDLE;
constexpr int OurNoMemory = platform::MMSYSERR_NOMEM;
constexpr int OurInvalidParameter = platform::MMSYSERR_INVALPARAM;
constexpr int OurBadFormat = platform::WAVERR_BADFORMAT;
constexpr int OurStillPlaying = platform::WAVERR_STILLPLAYING;
constexpr int OurUnprepared = platform::WAVERR_UNPREPARED;

} // namespace

// The system's headers last: from here on only their macro spellings of the values above.
#include <windows.h>
#include <mmsystem.h>

static_assert(OurDone == WHDR_DONE && OurPrepared == WHDR_PREPARED && OurInQueue == WHDR_INQUEUE);
static_assert(OurOpen == WIM_OPEN && OurData == WIM_DATA && OurClose == WIM_CLOSE && OurMapper == WAVE_MAPPER);
static_assert(OurNoError == MMSYSERR_NOERROR && OurBadDeviceId == MMSYSERR_BADDEVICEID
              && OurInvalidHandle == MMSYSERR_INVALHANDLE && OurNoMemory == MMSYSERR_NOMEM
              && OurInvalidParameter == MMSYSERR_INVALPARAM);
static_assert(OurBadFormat == WAVERR_BADFORMAT && OurStillPlaying == WAVERR_STILLPLAYING
              && OurUnprepared == WAVERR_UNPREPARED);

namespace platform {

namespace {

// The header flags the system keeps; any others of ours are left as they are.
constexpr DWORD SystemFlags = WHDR_DONE | WHDR_PREPARED | WHDR_INQUEUE;

WAVEFORMATEX ToSystemFormat(const WaveFormat& format)
{
    WAVEFORMATEX system{};
    system.wFormatTag = format.formatTag;
    system.nChannels = format.channels;
    system.nSamplesPerSec = format.samplesPerSec;
    system.nAvgBytesPerSec = format.avgBytesPerSec;
    system.nBlockAlign = format.blockAlign;
    system.wBitsPerSample = format.bitsPerSample;
    system.cbSize = format.cbSize;
    return system;
}

std::string ErrorText(MMRESULT result)
{
    char text[MAXERRORLENGTH] = {};
    if (::waveInGetErrorTextA(result, text, MAXERRORLENGTH) != MMSYSERR_NOERROR)
        return "error " + FormatInt(static_cast<int>(result));
    return text;
}

std::string NameOf(const WAVEINCAPSW& caps)
{
    const wchar_t* end = std::find(std::begin(caps.szPname), std::end(caps.szPname), L'\0');
    return Utf16ToWindows1252(std::u16string(std::begin(caps.szPname), end));
}

std::string DeviceName(std::uint32_t deviceId)
{
    WAVEINCAPSW caps{};
    return ::waveInGetDevCapsW(deviceId, &caps, sizeof caps) == MMSYSERR_NOERROR ? NameOf(caps) : std::string();
}

} // namespace

class WinmmWaveInDevice final : public WaveInDevice {
public:
    WinmmWaveInDevice(WaveInCallbackFunction callback, std::uintptr_t instance)
        : callback_(callback), instance_(instance), returned_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          closed_(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
    }
    ~WinmmWaveInDevice() override
    {
        for (HANDLE event : {returned_, closed_})
            if (event != nullptr)
                ::CloseHandle(event);
    }
    WinmmWaveInDevice(const WinmmWaveInDevice&) = delete;
    WinmmWaveInDevice& operator=(const WinmmWaveInDevice&) = delete;

    MMRESULT open(std::uint32_t deviceId, const WaveFormat& format)
    {
        if (returned_ == nullptr || closed_ == nullptr)
            return MMSYSERR_NOMEM;
        const WAVEFORMATEX system = ToSystemFormat(format);
        HWAVEIN handle = nullptr;
        const MMRESULT result = ::waveInOpen(&handle, deviceId, &system, reinterpret_cast<DWORD_PTR>(&OnMessage),
                                             reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
        handle_ = result == MMSYSERR_NOERROR ? handle : nullptr;
        return result;
    }

    MMRESULT close()
    {
        // Not every winmm refuses this itself (Wine's does not always), and the buffers would
        // then stay with the system while their headers go.
        if (queued_.load() > 0)
            return WAVERR_STILLPLAYING;
        const MMRESULT result = ::waveInClose(handle_);
        if (result != MMSYSERR_NOERROR)
            return result;
        handle_ = nullptr;
        ::WaitForSingleObject(closed_, INFINITE); // WIM_CLOSE has been passed on
        return MMSYSERR_NOERROR;
    }

    int prepareHeader(WaveHeader& header) override
    {
        if (header.lpData == nullptr || header.dwBufferLength < 2)
            return MMSYSERR_INVALPARAM;
        std::lock_guard guard(mutex_);
        if (find(header) == prepared_.end()) {
            auto mapped = std::make_unique<Mapped>();
            mapped->ours = &header;
            mapped->system.lpData = header.lpData;
            mapped->system.dwBufferLength = header.dwBufferLength;
            mapped->system.dwUser = reinterpret_cast<DWORD_PTR>(mapped.get());
            if (const MMRESULT result = ::waveInPrepareHeader(handle_, &mapped->system, sizeof(WAVEHDR));
                result != MMSYSERR_NOERROR)
                return static_cast<int>(result);
            prepared_.push_back(std::move(mapped));
        }
        header.dwFlags |= WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }

    int unprepareHeader(WaveHeader& header) override
    {
        std::lock_guard guard(mutex_);
        const auto mapped = find(header);
        if (mapped != prepared_.end()) {
            if (header.dwFlags & WHDR_INQUEUE)
                return WAVERR_STILLPLAYING;
            if (const MMRESULT result = ::waveInUnprepareHeader(handle_, &(*mapped)->system, sizeof(WAVEHDR));
                result != MMSYSERR_NOERROR)
                return static_cast<int>(result);
            prepared_.erase(mapped);
        }
        header.dwFlags &= ~static_cast<std::uint32_t>(WHDR_PREPARED);
        return MMSYSERR_NOERROR;
    }

    int addBuffer(WaveHeader& header) override
    {
        WAVEHDR* system = nullptr;
        {
            std::lock_guard guard(mutex_);
            const auto mapped = find(header);
            if (mapped == prepared_.end())
                return WAVERR_UNPREPARED;
            system = &(*mapped)->system;
        }
        if (header.dwFlags & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        // Ours first: the buffer may come back on the system's thread before the call returns.
        header.dwBytesRecorded = 0;
        header.dwFlags = (header.dwFlags & ~static_cast<std::uint32_t>(WHDR_DONE)) | WHDR_INQUEUE;
        ++queued_;
        const MMRESULT result = ::waveInAddBuffer(handle_, system, sizeof(WAVEHDR));
        if (result != MMSYSERR_NOERROR) {
            --queued_;
            header.dwFlags &= ~static_cast<std::uint32_t>(WHDR_INQUEUE);
        }
        return static_cast<int>(result);
    }

    int start() override { return static_cast<int>(::waveInStart(handle_)); }

    int reset() override
    {
        if (const MMRESULT result = ::waveInReset(handle_); result != MMSYSERR_NOERROR)
            return static_cast<int>(result);
        while (queued_.load() > 0) // the system returns them on its own thread
            ::WaitForSingleObject(returned_, INFINITE);
        return MMSYSERR_NOERROR;
    }

private:
    struct Mapped {
        WaveHeader* ours = nullptr;
        WAVEHDR system{};
    };
    using MappedList = std::vector<std::unique_ptr<Mapped>>;

    MappedList::iterator find(const WaveHeader& header) // with mutex_ held
    {
        return std::find_if(prepared_.begin(), prepared_.end(), [&](const auto& m) { return m->ours == &header; });
    }

    // On the system's thread: no waveIn call, no lock, no allocation.
    static void CALLBACK OnMessage(HWAVEIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
    {
        auto& device = *reinterpret_cast<WinmmWaveInDevice*>(instance);
        if (message != WIM_DATA) {
            device.passOn(message, nullptr);
            if (message == WIM_CLOSE)
                ::SetEvent(device.closed_);
            return;
        }
        const WAVEHDR& system = *reinterpret_cast<const WAVEHDR*>(param1);
        WaveHeader& ours = *reinterpret_cast<const Mapped*>(system.dwUser)->ours;
        ours.dwBytesRecorded = system.dwBytesRecorded;
        ours.dwFlags = (ours.dwFlags & ~static_cast<std::uint32_t>(SystemFlags)) | (system.dwFlags & SystemFlags);
        device.passOn(WIM_DATA, &ours);
        --device.queued_;
        ::SetEvent(device.returned_);
    }

    void passOn(UINT message, WaveHeader* header)
    {
        if (callback_)
            callback_(this, message, instance_, reinterpret_cast<std::uintptr_t>(header), 0);
    }

    WaveInCallbackFunction callback_;
    std::uintptr_t instance_;
    HWAVEIN handle_ = nullptr;
    HANDLE returned_;            // auto-reset: a buffer has been passed back
    HANDLE closed_;              // manual-reset: WIM_CLOSE has been passed on
    std::atomic<int> queued_{0}; // added and not yet passed back
    std::mutex mutex_;           // prepared_
    MappedList prepared_;
};

WinmmWaveInSystem::WinmmWaveInSystem() = default;

// A device still open when the program ends is left to the system, which may call it back until
// the process is gone.
WinmmWaveInSystem::~WinmmWaveInSystem()
{
    for (auto& device : open_)
        static_cast<void>(device.release());
}

std::uint32_t WinmmWaveInSystem::deviceCount() { return ::waveInGetNumDevs(); }

int WinmmWaveInSystem::deviceCaps(std::uint32_t deviceId, WaveInCaps& caps)
{
    WAVEINCAPSW system{};
    if (const MMRESULT result = ::waveInGetDevCapsW(deviceId, &system, sizeof system); result != MMSYSERR_NOERROR)
        return static_cast<int>(result);
    caps.name = NameOf(system);
    caps.supports11025Mono16 = (system.dwFormats & WAVE_FORMAT_1M16) != 0;
    return MMSYSERR_NOERROR;
}

int WinmmWaveInSystem::open(WaveInHandle* device, std::uint32_t deviceId, const WaveFormat& format,
                            WaveInCallbackFunction callback, std::uintptr_t instance)
{
    std::lock_guard guard(mutex_);
    auto opened = std::make_unique<WinmmWaveInDevice>(callback, instance);
    if (const MMRESULT result = opened->open(deviceId, format); result != MMSYSERR_NOERROR) {
        const std::string number = deviceId == WAVE_MAPPER ? "-1" : FormatInt(static_cast<int>(deviceId));
        error_ =
            "Cannot open wave-input device " + number + " (\"" + DeviceName(deviceId) + "\"): " + ErrorText(result);
        return static_cast<int>(result);
    }
    *device = opened.get();
    open_.push_back(std::move(opened));
    error_.clear();
    return MMSYSERR_NOERROR;
}

int WinmmWaveInSystem::close(WaveInHandle device)
{
    std::lock_guard guard(mutex_);
    const auto it = std::find_if(open_.begin(), open_.end(), [&](const auto& d) { return d.get() == device; });
    if (it == open_.end())
        return MMSYSERR_INVALHANDLE;
    if (const MMRESULT result = (*it)->close(); result != MMSYSERR_NOERROR) {
        error_ = "Cannot close the wave-input device: " + ErrorText(result);
        return static_cast<int>(result);
    }
    open_.erase(it);
    error_.clear();
    return MMSYSERR_NOERROR;
}

std::string WinmmWaveInSystem::error()
{
    std::lock_guard guard(mutex_);
    return error_;
}

WinmmWaveInSystem& SystemWinmmWaveInSystem()
{
    static WinmmWaveInSystem system;
    return system;
}

WaveInSystem& SystemWaveInSystem() { return SystemWinmmWaveInSystem(); }

} // namespace platform
