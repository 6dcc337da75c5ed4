#include "platform/audio/buffered_wave_device.h"

#include "platform/audio/audio_duration.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr std::size_t SampleBytes = 2;
constexpr std::chrono::milliseconds BurstPatience{10}; // the longest a producer waits for a whole burst

} // namespace

BufferedWaveInDevice::BufferedWaveInDevice(WaveInCallbackFunction callback, std::uintptr_t instance)
    : callback_(callback), instance_(instance)
{
}

BufferedWaveInDevice::~BufferedWaveInDevice() { shutdown(); }

void BufferedWaveInDevice::launch()
{
    thread_ = std::thread([this] { run(); });
}

void BufferedWaveInDevice::shutdown()
{
    {
        std::lock_guard guard(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        interruptInput();
        thread_.join();
    }
}

void BufferedWaveInDevice::callBack(std::uint32_t message, WaveHeader* header)
{
    if (callback_)
        callback_(this, message, instance_, reinterpret_cast<std::uintptr_t>(header), 0);
}

void BufferedWaveInDevice::announceOpen() { callBack(WIM_OPEN, nullptr); }

int BufferedWaveInDevice::prepareHeader(WaveHeader& header)
{
    if (header.lpData == nullptr || header.dwBufferLength < SampleBytes)
        return MMSYSERR_INVALPARAM;
    std::lock_guard guard(mutex_);
    header.dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

int BufferedWaveInDevice::unprepareHeader(WaveHeader& header)
{
    std::lock_guard guard(mutex_);
    if (header.dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header.dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

int BufferedWaveInDevice::addBuffer(WaveHeader& header)
{
    {
        std::lock_guard guard(mutex_);
        if (!(header.dwFlags & WHDR_PREPARED))
            return WAVERR_UNPREPARED;
        if (header.dwFlags & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        if (queueCount_ == MaxQueued)
            return MMSYSERR_NOMEM;
        if ((header.dwFlags & WHDR_DONE) && outstanding_ > 0)
            --outstanding_;
        header.dwFlags = (header.dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        header.dwBytesRecorded = 0;
        queue_[(queueHead_ + queueCount_) % MaxQueued] = &header;
        ++queueCount_;
        if (burst_ > 0 && !burstReady())
            return MMSYSERR_NOERROR; // the producer sleeps on until its burst is there
    }
    changed_.notify_all();
    return MMSYSERR_NOERROR;
}

int BufferedWaveInDevice::start()
{
    {
        std::lock_guard guard(mutex_);
        started_ = true;
        ++starts_;
    }
    changed_.notify_all();
    return MMSYSERR_NOERROR;
}

int BufferedWaveInDevice::reset()
{
    std::array<WaveHeader*, MaxQueued> held{};
    std::size_t count = 0;
    {
        std::unique_lock guard(mutex_);
        started_ = false;
        changed_.wait(guard, [this] { return !delivering_; });
        for (; queueCount_ > 0; --queueCount_, queueHead_ = (queueHead_ + 1) % MaxQueued) {
            WaveHeader* header = queue_[queueHead_];
            header->dwBytesRecorded = count == 0 ? static_cast<std::uint32_t>(fillBytes_) : 0;
            header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
            held[count++] = header;
        }
        fillBytes_ = 0;
        outstanding_ = 0;
    }
    changed_.notify_all();
    for (std::size_t i = 0; i < count; ++i)
        callBack(WIM_DATA, held[i]);
    return MMSYSERR_NOERROR;
}

int BufferedWaveInDevice::close()
{
    if (heldBuffers() > 0)
        return WAVERR_STILLPLAYING;
    shutdown();
    callBack(WIM_CLOSE, nullptr);
    return MMSYSERR_NOERROR;
}

std::size_t BufferedWaveInDevice::heldBuffers()
{
    std::lock_guard guard(mutex_);
    return queueCount_;
}

std::uint64_t BufferedWaveInDevice::buffersDelivered()
{
    std::lock_guard guard(mutex_);
    return delivered_;
}

std::uint64_t BufferedWaveInDevice::droppedSamples()
{
    std::lock_guard guard(mutex_);
    return dropped_;
}

bool BufferedWaveInDevice::waitUntilStarted()
{
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [this] { return started_ || closing_; });
    return !closing_;
}

std::size_t BufferedWaveInDevice::fillable(std::uint32_t maxOutstanding) const
{
    return outstanding_ >= maxOutstanding
        ? 0
        : static_cast<std::size_t>(std::min<std::uint64_t>(queueCount_, maxOutstanding - outstanding_));
}

bool BufferedWaveInDevice::burstReady() const
{
    const std::size_t free = fillable(burstMaxOutstanding_);
    return free >= burst_ || (free > 0 && outstanding_ == 0);
}

BufferedWaveInDevice::Wait BufferedWaveInDevice::waitForBuffers(std::uint32_t maxOutstanding, std::uint32_t burst)
{
    std::unique_lock guard(mutex_);
    if (running() && fillable(maxOutstanding) == 0) {
        burst_ = std::max<std::uint32_t>(burst, 1);
        burstMaxOutstanding_ = maxOutstanding;
        if (!changed_.wait_for(guard, BurstPatience, [this] { return !running() || burstReady(); })) {
            burst_ = 1; // a consumer may keep what it has until more comes: any buffer will do now
            changed_.wait(guard, [this] { return !running() || burstReady(); });
        }
        burst_ = 0;
    }
    return closing_ ? Wait::Closing : started_ ? Wait::Ready : Wait::Stopped;
}

std::size_t BufferedWaveInDevice::freeBuffers(std::uint32_t maxOutstanding)
{
    std::lock_guard guard(mutex_);
    return fillable(maxOutstanding);
}

BufferedWaveInDevice::Wait BufferedWaveInDevice::waitUntil(std::chrono::steady_clock::time_point when)
{
    std::unique_lock guard(mutex_);
    changed_.wait_until(guard, when, [this] { return !running(); });
    return closing_ ? Wait::Closing : started_ ? Wait::Ready : Wait::Stopped;
}

BufferedWaveInDevice::Wait BufferedWaveInDevice::waitUntilHandedBack(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(mutex_);
    const bool done = changed_.wait_for(guard, timeout, [this] { return !running() || outstanding_ == 0; });
    if (!running())
        return closing_ ? Wait::Closing : Wait::Stopped;
    return done ? Wait::Ready : Wait::TimedOut;
}

void BufferedWaveInDevice::waitUntilClosing()
{
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [this] { return closing_; });
}

bool BufferedWaveInDevice::isRunning()
{
    std::lock_guard guard(mutex_);
    return running();
}

std::uint64_t BufferedWaveInDevice::startCount()
{
    std::lock_guard guard(mutex_);
    return starts_;
}

void BufferedWaveInDevice::driveClock(VirtualClock* clock, std::uint32_t sampleRate)
{
    std::lock_guard guard(mutex_);
    clock_ = clock;
    clockRate_ = sampleRate;
}

std::size_t BufferedWaveInDevice::fill(const std::int16_t* samples, std::size_t count)
{
    // The queued buffers these samples reach, oldest first, and what goes into each.
    struct Piece {
        WaveHeader* header;
        std::size_t offset; // bytes already in it
        std::size_t taken;  // samples added
        bool full;
        std::uint64_t samplesSoFar; // delivered, once this buffer is
    };
    std::array<Piece, MaxQueued> pieces;
    std::size_t pieceCount = 0, total = 0;
    std::unique_lock guard(mutex_);
    if (!running() || queueCount_ == 0 || count == 0)
        return 0;
    for (std::size_t offset = fillBytes_; pieceCount < queueCount_ && total < count; offset = 0) {
        WaveHeader* header = queue_[(queueHead_ + pieceCount) % MaxQueued];
        const std::size_t taken = std::min((header->dwBufferLength - offset) / SampleBytes, count - total);
        const bool full = header->dwBufferLength - (offset + taken * SampleBytes) < SampleBytes;
        total += taken;
        pieces[pieceCount++] = {header, offset, taken, full, samplesDelivered_ + total};
    }
    delivering_ = true;
    guard.unlock();

    // Only this thread touches these buffers while delivering_ is set: reset waits for it.
    const std::int16_t* from = samples;
    for (std::size_t i = 0; i < pieceCount; ++i) {
        std::memcpy(pieces[i].header->lpData + pieces[i].offset, from, pieces[i].taken * SampleBytes);
        from += pieces[i].taken;
    }

    guard.lock();
    std::size_t fullCount = 0;
    for (std::size_t i = 0; i < pieceCount; ++i) {
        const Piece& piece = pieces[i];
        const std::size_t end = piece.offset + piece.taken * SampleBytes;
        fillBytes_ = piece.full ? 0 : end;
        if (!piece.full)
            continue;
        queueHead_ = (queueHead_ + 1) % MaxQueued;
        --queueCount_;
        piece.header->dwBytesRecorded = static_cast<std::uint32_t>(end);
        piece.header->dwFlags = (piece.header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        ++outstanding_;
        ++delivered_;
        ++fullCount;
    }
    samplesDelivered_ += total;
    VirtualClock* clock = clock_;
    const std::uint32_t rate = clockRate_;
    guard.unlock();

    for (std::size_t i = 0; i < fullCount; ++i) {
        if (clock)
            clock->setElapsed(AudioDuration(pieces[i].samplesSoFar, rate));
        callBack(WIM_DATA, pieces[i].header);
    }
    guard.lock();
    delivering_ = false;
    guard.unlock();
    changed_.notify_all();
    return total;
}

std::size_t BufferedWaveInDevice::fillOrDrop(const std::int16_t* samples, std::size_t count)
{
    while (count > 0) {
        const std::size_t taken = fill(samples, count);
        if (taken == 0)
            break;
        samples += taken;
        count -= taken;
    }
    if (count == 0)
        return 0;
    std::lock_guard guard(mutex_);
    if (!running())
        return 0; // stopped: nothing was expected, so nothing counts as dropped
    dropped_ += count;
    return count;
}

bool BufferedWaveInDevice::padPartialBuffer()
{
    static constexpr std::array<std::int16_t, 256> silence{};
    std::size_t missing = 0; // samples, up to the end of the partly filled buffer
    {
        std::lock_guard guard(mutex_);
        if (fillBytes_ == 0 || !running())
            return false;
        missing = (queue_[queueHead_]->dwBufferLength - fillBytes_) / SampleBytes;
    }
    while (missing > 0) {
        const std::size_t taken = fill(silence.data(), std::min(missing, silence.size()));
        if (taken == 0)
            return false;
        missing -= taken;
    }
    return true;
}

} // namespace platform
