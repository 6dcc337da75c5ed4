#include "support/fake_wave_input.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace platform {

namespace {

bool IsCaptureFormat(const WaveFormat& format)
{
    const WaveFormat capture;
    return format.formatTag == capture.formatTag && format.channels == capture.channels
        && format.samplesPerSec == capture.samplesPerSec && format.bitsPerSample == capture.bitsPerSample
        && format.blockAlign == capture.blockAlign && format.avgBytesPerSec == capture.avgBytesPerSec;
}

} // namespace

FakeWaveInDevice::FakeWaveInDevice(Setup setup) : setup_(std::move(setup)) {}

int FakeWaveInDevice::prepareHeader(WaveHeader& header)
{
    std::lock_guard guard(mutex_);
    if (calls_.prepare++ == setup_.failPrepareAt)
        return MMSYSERR_NOMEM;
    prepared_.insert(&header);
    header.dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

int FakeWaveInDevice::unprepareHeader(WaveHeader& header)
{
    std::lock_guard guard(mutex_);
    ++calls_.unprepare;
    if (std::find(held_.begin(), held_.end(), &header) != held_.end()) {
        ++misuses_;
        return WAVERR_STILLPLAYING;
    }
    prepared_.erase(&header);
    header.dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

int FakeWaveInDevice::addBuffer(WaveHeader& header)
{
    std::lock_guard guard(mutex_);
    ++calls_.add;
    if (!prepared_.contains(&header) || std::find(held_.begin(), held_.end(), &header) != held_.end()) {
        ++misuses_;
        return WAVERR_UNPREPARED;
    }
    header.dwFlags = (header.dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
    held_.push_back(&header);
    return MMSYSERR_NOERROR;
}

int FakeWaveInDevice::start()
{
    {
        std::lock_guard guard(mutex_);
        ++calls_.start;
        recording_ = true;
    }
    if (setup_.startHook)
        setup_.startHook(*this);
    return MMSYSERR_NOERROR;
}

int FakeWaveInDevice::reset()
{
    std::deque<WaveHeader*> returned;
    {
        std::lock_guard guard(mutex_);
        ++calls_.reset;
        recording_ = false;
        returned.swap(held_);
        callbacksInFlight_ += static_cast<int>(returned.size());
        for (WaveHeader* header : returned) {
            header->dwBytesRecorded = 0;
            header->dwFlags = (header->dwFlags | WHDR_DONE) & ~WHDR_INQUEUE;
        }
    }
    for (WaveHeader* header : returned)
        deliver(header);
    // A recording that was already under way finishes its callback before reset returns.
    std::unique_lock guard(mutex_);
    callbacksDone_.wait(guard, [this] { return callbacksInFlight_ == 0; });
    return MMSYSERR_NOERROR;
}

bool FakeWaveInDevice::record(std::span<const std::int16_t> samples, CallbackThread thread)
{
    return record(samples, static_cast<std::uint32_t>(samples.size_bytes()), thread);
}

bool FakeWaveInDevice::record(std::span<const std::int16_t> samples, std::uint32_t bytesRecorded, CallbackThread thread)
{
    WaveHeader* header = nullptr;
    {
        std::lock_guard guard(mutex_);
        if (!recording_ || held_.empty())
            return false;
        header = held_.front();
        held_.pop_front();
        ++callbacksInFlight_;
        std::memcpy(header->lpData, samples.data(),
                    std::min<std::size_t>(samples.size_bytes(), header->dwBufferLength));
        header->dwBytesRecorded = std::min(bytesRecorded, header->dwBufferLength);
        header->dwFlags = (header->dwFlags | WHDR_DONE) & ~WHDR_INQUEUE;
    }
    deliverOnThread(header, thread);
    return true;
}

void FakeWaveInDevice::deliverOnThread(WaveHeader* header, CallbackThread thread)
{
    if (thread == CallbackThread::caller) {
        deliver(header);
        return;
    }
    std::thread driver([this, header] { deliver(header); });
    driver.join();
}

void FakeWaveInDevice::deliver(WaveHeader* header)
{
    setup_.callback(this, WIM_DATA, setup_.instance, reinterpret_cast<std::uintptr_t>(header), 0);
    std::lock_guard guard(mutex_);
    --callbacksInFlight_;
    callbacksDone_.notify_all();
}

void FakeWaveInDevice::endInput(const InputEnd& end, CallbackThread thread)
{
    if (setup_.endListener == nullptr)
        return;
    if (thread == CallbackThread::caller) {
        setup_.endListener->inputEnded(end);
        return;
    }
    std::thread driver([this, end] { setup_.endListener->inputEnded(end); });
    driver.join();
}

void FakeWaveInDevice::notifyOpen() { setup_.callback(this, WIM_OPEN, setup_.instance, 0, 0); }

int FakeWaveInDevice::close()
{
    {
        std::lock_guard guard(mutex_);
        ++calls_.close;
        if (!held_.empty()) {
            ++misuses_;
            return WAVERR_STILLPLAYING;
        }
        closed_ = true;
        recording_ = false;
    }
    setup_.callback(this, WIM_CLOSE, setup_.instance, 0, 0);
    return MMSYSERR_NOERROR;
}

FakeWaveInCalls FakeWaveInDevice::calls() const
{
    std::lock_guard guard(mutex_);
    return calls_;
}

int FakeWaveInDevice::misuses() const
{
    std::lock_guard guard(mutex_);
    return misuses_;
}

std::size_t FakeWaveInDevice::heldCount() const
{
    std::lock_guard guard(mutex_);
    return held_.size();
}

bool FakeWaveInDevice::holds(const WaveHeader& header) const
{
    std::lock_guard guard(mutex_);
    return std::find(held_.begin(), held_.end(), &header) != held_.end();
}

std::size_t FakeWaveInDevice::preparedCount() const
{
    std::lock_guard guard(mutex_);
    return prepared_.size();
}

bool FakeWaveInDevice::recording() const
{
    std::lock_guard guard(mutex_);
    return recording_;
}

bool FakeWaveInDevice::closed() const
{
    std::lock_guard guard(mutex_);
    return closed_;
}

void FakeWaveInSystem::addDevice(std::string name, bool supports11025Mono16)
{
    std::lock_guard guard(mutex_);
    caps_.push_back({std::move(name), supports11025Mono16, {}});
}

void FakeWaveInSystem::failOpens(bool fail)
{
    std::lock_guard guard(mutex_);
    failOpens_ = fail;
}

void FakeWaveInSystem::failPrepareAt(int call)
{
    std::lock_guard guard(mutex_);
    failPrepareAt_ = call;
}

void FakeWaveInSystem::setEndListener(InputEndListener* listener)
{
    std::lock_guard guard(mutex_);
    endListener_ = listener;
}

void FakeWaveInSystem::setStartHook(std::function<void(FakeWaveInDevice&)> hook)
{
    std::lock_guard guard(mutex_);
    startHook_ = std::move(hook);
}

std::uint32_t FakeWaveInSystem::deviceCount()
{
    std::lock_guard guard(mutex_);
    return static_cast<std::uint32_t>(caps_.size());
}

int FakeWaveInSystem::deviceCaps(std::uint32_t deviceId, WaveInCaps& caps)
{
    std::lock_guard guard(mutex_);
    if (deviceId >= caps_.size())
        return MMSYSERR_BADDEVICEID;
    caps = caps_[deviceId];
    return MMSYSERR_NOERROR;
}

int FakeWaveInSystem::open(WaveInHandle* device, std::uint32_t deviceId, const WaveFormat& format,
                           WaveInCallbackFunction callback, std::uintptr_t instance)
{
    FakeWaveInDevice* opened = nullptr;
    {
        std::lock_guard guard(mutex_);
        ++openCalls_;
        const std::uint32_t id = deviceId == WAVE_MAPPER ? 0 : deviceId;
        if (id >= caps_.size())
            return MMSYSERR_BADDEVICEID;
        if (failOpens_)
            return MMSYSERR_ALLOCATED;
        if (!caps_[id].supports11025Mono16 || !IsCaptureFormat(format))
            return WAVERR_BADFORMAT;
        devices_.push_back(std::make_unique<FakeWaveInDevice>(
            FakeWaveInDevice::Setup{deviceId, format, callback, instance, failPrepareAt_, startHook_, endListener_}));
        opened = devices_.back().get();
    }
    *device = opened;
    opened->notifyOpen();
    return MMSYSERR_NOERROR;
}

int FakeWaveInSystem::close(WaveInHandle device)
{
    FakeWaveInDevice* fake = nullptr;
    {
        std::lock_guard guard(mutex_);
        const auto found = std::find_if(devices_.begin(), devices_.end(),
                                        [device](const auto& candidate) { return candidate.get() == device; });
        if (found == devices_.end() || (*found)->closed())
            return MMSYSERR_INVALHANDLE;
        fake = found->get();
    }
    return fake->close();
}

int FakeWaveInSystem::openCalls() const
{
    std::lock_guard guard(mutex_);
    return openCalls_;
}

std::vector<FakeWaveInDevice*> FakeWaveInSystem::openedDevices() const
{
    std::lock_guard guard(mutex_);
    std::vector<FakeWaveInDevice*> opened;
    for (const auto& device : devices_)
        opened.push_back(device.get());
    return opened;
}

FakeWaveInDevice* FakeWaveInSystem::lastDevice() const
{
    std::lock_guard guard(mutex_);
    return devices_.empty() ? nullptr : devices_.back().get();
}

} // namespace platform
