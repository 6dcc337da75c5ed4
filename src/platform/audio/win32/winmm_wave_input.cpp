#include "platform/audio/win32/winmm_wave_input.h"

#include "platform/core/crt.h"
#include "platform/core/text_encoding.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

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
#include "platform/audio/win32/winmm_calls.h"

static_assert(OurDone == WHDR_DONE && OurPrepared == WHDR_PREPARED && OurInQueue == WHDR_INQUEUE);
static_assert(OurOpen == WIM_OPEN && OurData == WIM_DATA && OurClose == WIM_CLOSE && OurMapper == WAVE_MAPPER);
static_assert(OurNoError == MMSYSERR_NOERROR && OurBadDeviceId == MMSYSERR_BADDEVICEID
              && OurInvalidHandle == MMSYSERR_INVALHANDLE && OurNoMemory == MMSYSERR_NOMEM
              && OurInvalidParameter == MMSYSERR_INVALPARAM);
static_assert(OurBadFormat == WAVERR_BADFORMAT && OurStillPlaying == WAVERR_STILLPLAYING
              && OurUnprepared == WAVERR_UNPREPARED);

namespace platform {

const WinmmCalls& SystemWinmmCalls()
{
    static const WinmmCalls calls{&::waveInOpen,      &::waveInClose, &::waveInPrepareHeader, &::waveInUnprepareHeader,
                                  &::waveInAddBuffer, &::waveInStart, &::waveInReset};
    return calls;
}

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

// "device 0 ("Microphone")", as the messages name a wave-input device.
std::string DeviceLabel(std::uint32_t deviceId)
{
    WAVEINCAPSW caps{};
    const std::string name = ::waveInGetDevCapsW(deviceId, &caps, sizeof caps) == MMSYSERR_NOERROR ? NameOf(caps) : "";
    const std::string number = deviceId == WAVE_MAPPER ? "-1" : FormatInt(static_cast<int>(deviceId));
    return "device " + number + " (\"" + name + "\")";
}

// Waits for `event` until `deadline`; true when it was set.
bool WaitUntil(HANDLE event, std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return ::WaitForSingleObject(event, static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0))) == WAIT_OBJECT_0;
}

} // namespace

class WinmmWaveInDevice final : public WaveInDevice {
public:
    WinmmWaveInDevice(const WinmmCalls& calls, WinmmPatience patience, std::string label, InputEndListener* endListener,
                      WaveInCallbackFunction callback, std::uintptr_t instance)
        : calls_(calls), patience_(patience), label_(std::move(label)), endListener_(endListener), callback_(callback),
          instance_(instance), returned_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          closed_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          watchWake_(::CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
    }
    ~WinmmWaveInDevice() override
    {
        stopWatching();
        for (HANDLE event : {returned_, closed_, watchWake_})
            if (event != nullptr)
                ::CloseHandle(event);
    }
    WinmmWaveInDevice(const WinmmWaveInDevice&) = delete;
    WinmmWaveInDevice& operator=(const WinmmWaveInDevice&) = delete;

    MMRESULT open(std::uint32_t deviceId, const WaveFormat& format)
    {
        if (returned_ == nullptr || closed_ == nullptr || watchWake_ == nullptr)
            return MMSYSERR_NOMEM;
        const WAVEFORMATEX system = ToSystemFormat(format);
        HWAVEIN handle = nullptr;
        const MMRESULT result = calls_.open(&handle, deviceId, &system, reinterpret_cast<DWORD_PTR>(&OnMessage),
                                            reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
        if (result != MMSYSERR_NOERROR)
            return result;
        handle_ = handle;
        try {
            watcher_ = std::thread([this] { watch(); });
        } catch (const std::system_error&) { // no thread to be had: no device either
            closing_ = true;
            if (calls_.close(handle_) != MMSYSERR_NOERROR
                || !WaitUntil(closed_, std::chrono::steady_clock::now() + patience_.returnLimit))
                giveUp();
            return MMSYSERR_NOMEM;
        }
        return MMSYSERR_NOERROR;
    }

    MMRESULT close()
    {
        if (givenUp()) {
            stopWatching();
            return MMSYSERR_NOERROR;
        }
        // Not every winmm refuses this itself (Wine's does not always), and the buffers would
        // then stay with the system while their headers go.
        if (queued_.load() > 0)
            return WAVERR_STILLPLAYING;
        closing_ = true;
        const MMRESULT result = calls_.close(handle_);
        if (result != MMSYSERR_NOERROR) {
            closing_ = false;
            return result;
        }
        handle_ = nullptr;
        stopWatching();
        // Once WIM_CLOSE has been passed on no callback comes; a system that does not send it
        // may call the device later, which is then kept.
        if (!WaitUntil(closed_, std::chrono::steady_clock::now() + patience_.returnLimit))
            giveUp();
        return MMSYSERR_NOERROR;
    }

    // The system may still hold on to the device: it must outlive the process's use of it.
    bool givenUp()
    {
        std::lock_guard guard(handingBack_);
        return givenUp_;
    }

    int prepareHeader(WaveHeader& header) override
    {
        if (header.lpData == nullptr || header.dwBufferLength < 2)
            return MMSYSERR_INVALPARAM;
        std::lock_guard guard(mutex_);
        if (find(header) == prepared_.end()) {
            auto mapped = std::make_unique<Mapped>();
            mapped->ours = &header;
            mapped->buffer.resize(header.dwBufferLength);
            mapped->system.lpData = mapped->buffer.data();
            mapped->system.dwBufferLength = header.dwBufferLength;
            mapped->system.dwUser = reinterpret_cast<DWORD_PTR>(mapped.get());
            if (const MMRESULT result = calls_.prepareHeader(handle_, &mapped->system, sizeof(WAVEHDR));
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
            if (const MMRESULT result = calls_.unprepareHeader(handle_, &(*mapped)->system, sizeof(WAVEHDR));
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
        if (queued_++ == 0)
            lastReturn_ = ::GetTickCount(); // the device has had none to fill until now
        const MMRESULT result = calls_.addBuffer(handle_, system, sizeof(WAVEHDR));
        if (result != MMSYSERR_NOERROR) {
            --queued_;
            header.dwFlags &= ~static_cast<std::uint32_t>(WHDR_INQUEUE);
            noteLoss(Loss::BufferRefused, result);
        }
        return static_cast<int>(result);
    }

    int start() override
    {
        lastReturn_ = ::GetTickCount();
        const MMRESULT result = calls_.start(handle_);
        if (result != MMSYSERR_NOERROR)
            noteLoss(Loss::NotStarted, result);
        started_ = result == MMSYSERR_NOERROR;
        return static_cast<int>(result);
    }

    int reset() override
    {
        started_ = false;
        const MMRESULT result = calls_.reset(handle_);
        const auto deadline = std::chrono::steady_clock::now() + patience_.returnLimit;
        while (queued_.load() > 0) { // the system returns them on its own thread
            if (!WaitUntil(returned_, deadline) && queued_.load() > 0) {
                giveUp();
                return MMSYSERR_NOERROR; // our headers are ours again
            }
        }
        return static_cast<int>(result);
    }

private:
    struct Mapped {
        WaveHeader* ours = nullptr; // nullptr once the device is given up
        std::vector<char> buffer;   // what the system records into
        WAVEHDR system{};
    };
    using MappedList = std::vector<std::unique_ptr<Mapped>>;
    enum class Loss { None, BufferRefused, NotStarted, ClosedBySystem, Silent };

    MappedList::iterator find(const WaveHeader& header) // with mutex_ held
    {
        return std::find_if(prepared_.begin(), prepared_.end(), [&](const auto& m) { return m->ours == &header; });
    }

    // On the system's thread: no waveIn call, no allocation, and only the lock a reset that
    // gives the device up takes.
    static void CALLBACK OnMessage(HWAVEIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
    {
        auto& device = *reinterpret_cast<WinmmWaveInDevice*>(instance);
        if (message == WIM_DATA)
            return device.takeBack(*reinterpret_cast<const WAVEHDR*>(param1));
        if (message == WIM_CLOSE && !device.closing_.load())
            device.noteLoss(Loss::ClosedBySystem, MMSYSERR_NOERROR);
        {
            std::lock_guard guard(device.handingBack_);
            if (!device.givenUp_)
                device.passOn(message, nullptr);
        }
        if (message == WIM_CLOSE)
            ::SetEvent(device.closed_);
    }

    void takeBack(const WAVEHDR& system)
    {
        {
            std::lock_guard guard(handingBack_);
            if (WaveHeader* ours = reinterpret_cast<const Mapped*>(system.dwUser)->ours) {
                const DWORD recorded = std::min(system.dwBytesRecorded, system.dwBufferLength);
                std::memcpy(ours->lpData, system.lpData, recorded);
                ours->dwBytesRecorded = recorded;
                ours->dwFlags =
                    (ours->dwFlags & ~static_cast<std::uint32_t>(SystemFlags)) | (system.dwFlags & SystemFlags);
                passOn(WIM_DATA, ours);
            }
        }
        lastReturn_ = ::GetTickCount();
        --queued_;
        ::SetEvent(returned_);
    }

    void passOn(UINT message, WaveHeader* header) // with handingBack_ held
    {
        if (callback_)
            callback_(this, message, instance_, reinterpret_cast<std::uintptr_t>(header), 0);
    }

    // The buffers the system holds stay with it, in memory of ours that is never freed; the
    // headers they stood for come back to the caller now, empty, and no callback follows.
    void giveUp()
    {
        std::lock_guard prepared(mutex_);
        std::lock_guard guard(handingBack_);
        givenUp_ = true;
        for (const auto& mapped : prepared_) {
            WaveHeader* ours = std::exchange(mapped->ours, nullptr);
            if ((ours->dwFlags & WHDR_INQUEUE) == 0)
                continue;
            ours->dwBytesRecorded = 0;
            ours->dwFlags = (ours->dwFlags & ~static_cast<std::uint32_t>(WHDR_INQUEUE)) | WHDR_DONE;
            passOn(WIM_DATA, ours);
        }
        std::move(prepared_.begin(), prepared_.end(), std::back_inserter(kept_));
        prepared_.clear();
    }

    // The first loss is the one told; on any thread, without allocating.
    void noteLoss(Loss loss, MMRESULT result)
    {
        Loss none = Loss::None;
        if (!loss_.compare_exchange_strong(none, loss))
            return;
        lossResult_ = result;
        ::SetEvent(watchWake_);
    }

    // The device's own thread: looks for buffers that stop coming back and tells the end
    // listener of a loss, once.
    void watch()
    {
        const auto slice = static_cast<DWORD>(std::max<std::int64_t>(patience_.silenceLimit.count() / 4, 1));
        const auto limit = static_cast<DWORD>(patience_.silenceLimit.count());
        while (!stopping_.load()) {
            ::WaitForSingleObject(watchWake_, slice);
            if (stopping_.load())
                return;
            // Unsigned: the tick count wraps after 49 days.
            if (started_.load() && queued_.load() > 0 && ::GetTickCount() - lastReturn_.load() > limit)
                noteLoss(Loss::Silent, MMSYSERR_NOERROR);
            if (loss_.load() != Loss::None)
                return tellLoss();
        }
    }

    void tellLoss()
    {
        if (endListener_ == nullptr || closing_.load())
            return;
        std::string what = "Wave-input " + label_;
        switch (loss_.load()) {
        case Loss::BufferRefused:
            what += " stopped: " + ErrorText(lossResult_.load());
            break;
        case Loss::NotStarted:
            what += " could not be started: " + ErrorText(lossResult_.load());
            break;
        case Loss::ClosedBySystem:
            what += " was closed by the system";
            break;
        case Loss::Silent:
            what += " gave no audio back for " + FormatInt(static_cast<int>(patience_.silenceLimit.count())) + " ms";
            break;
        case Loss::None:
            return;
        }
        endListener_->inputEnded(InputEnd{true, what, true});
    }

    void stopWatching()
    {
        stopping_ = true;
        if (watchWake_ != nullptr)
            ::SetEvent(watchWake_);
        if (watcher_.joinable())
            watcher_.join();
    }

    const WinmmCalls& calls_;
    const WinmmPatience patience_;
    const std::string label_;
    InputEndListener* const endListener_;
    WaveInCallbackFunction callback_;
    std::uintptr_t instance_;
    HWAVEIN handle_ = nullptr;
    HANDLE returned_;                  // auto-reset: a buffer has been passed back
    HANDLE closed_;                    // manual-reset: WIM_CLOSE has been passed on
    HANDLE watchWake_;                 // auto-reset: a loss noted, or the watch to end
    std::atomic<int> queued_{0};       // added and not yet passed back
    std::atomic<DWORD> lastReturn_{0}; // tick count of the latest buffer back (or start)
    std::atomic<bool> started_{false};
    std::atomic<bool> closing_{false}; // WIM_CLOSE is expected
    std::atomic<bool> stopping_{false};
    std::atomic<Loss> loss_{Loss::None};
    std::atomic<MMRESULT> lossResult_{MMSYSERR_NOERROR};
    std::mutex mutex_; // prepared_, kept_
    MappedList prepared_;
    MappedList kept_;        // given up with the device: the system may still write into them
    std::mutex handingBack_; // our headers and the callback, between the system's thread and giveUp
    bool givenUp_ = false;
    std::thread watcher_;
};

WinmmWaveInSystem::WinmmWaveInSystem() : WinmmWaveInSystem(SystemWinmmCalls(), WinmmPatience{}) {}

WinmmWaveInSystem::WinmmWaveInSystem(const WinmmCalls& calls, WinmmPatience patience)
    : calls_(calls), patience_(patience)
{
}

// A device still open when the program ends, or given up, is left to the system, which may
// call it back until the process is gone.
WinmmWaveInSystem::~WinmmWaveInSystem()
{
    for (auto* devices : {&open_, &givenUp_})
        for (auto& device : *devices)
            static_cast<void>(device.release());
}

void WinmmWaveInSystem::setEndListener(InputEndListener* listener)
{
    std::lock_guard guard(mutex_);
    endListener_ = listener;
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
    const std::string label = DeviceLabel(deviceId);
    auto opened = std::make_unique<WinmmWaveInDevice>(calls_, patience_, label, endListener_, callback, instance);
    if (const MMRESULT result = opened->open(deviceId, format); result != MMSYSERR_NOERROR) {
        if (opened->givenUp())
            givenUp_.push_back(std::move(opened));
        error_ = "Cannot open wave-input " + label + ": " + ErrorText(result);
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
    if ((*it)->givenUp())
        givenUp_.push_back(std::move(*it));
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
