// What every capture backend shares: the buffer headers handed to the device (prepared,
// queued in the order they were added, filled, returned through the callback), start, reset
// and close, and the backend's own thread on which buffers are filled and returned.
//
// A backend derives from this class, implements run() (its thread's body) and calls launch()
// at the end of its constructor and shutdown() first thing in its destructor.
#pragma once

#include "platform/audio/wave_input.h"
#include "platform/core/clock.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace platform {

class BufferedWaveInDevice : public WaveInDevice {
public:
    // More buffers than this cannot be added at once (the capture code adds 43).
    static constexpr std::size_t MaxQueued = 64;

    BufferedWaveInDevice(WaveInCallbackFunction callback, std::uintptr_t instance);
    ~BufferedWaveInDevice() override;
    BufferedWaveInDevice(const BufferedWaveInDevice&) = delete;
    BufferedWaveInDevice& operator=(const BufferedWaveInDevice&) = delete;

    int prepareHeader(WaveHeader& header) override;
    int unprepareHeader(WaveHeader& header) override;
    int addBuffer(WaveHeader& header) override;
    int start() override;
    int reset() override;

    // WIM_OPEN, sent by the system once the device is known to the caller.
    void announceOpen();
    // Ends the backend's thread and sends WIM_CLOSE; refused (WAVERR_STILLPLAYING) while the
    // device holds buffers.
    int close();

    std::size_t heldBuffers();
    std::uint64_t buffersDelivered();
    std::uint64_t droppedSamples();

protected:
    enum class Wait { Ready, Stopped, Closing, TimedOut };

    void launch();
    void shutdown();
    virtual void run() = 0;
    // Called by shutdown() on the closing thread: wakes the backend's thread where it may
    // block outside the waits below (in a read from its input).
    virtual void interruptInput() {}

    // The producer side, used only on the backend's thread.
    bool waitUntilStarted(); // false when closing
    // Ready with a buffer queued and fewer than `maxOutstanding` out. A producer that has had to
    // wait for one waits on until it can fill `burst` in a row (or every delivered buffer is
    // back, or 10 ms have passed with one to fill): a consumer that adds buffers again one at a
    // time then wakes it once per burst, and one that keeps some until more come is not stalled.
    Wait waitForBuffers(std::uint32_t maxOutstanding, std::uint32_t burst = 1);
    // How many buffers could be filled now without more than `maxOutstanding` out.
    std::size_t freeBuffers(std::uint32_t maxOutstanding);
    Wait waitUntil(std::chrono::steady_clock::time_point when);  // Ready at that time if still started
    Wait waitUntilHandedBack(std::chrono::milliseconds timeout); // Ready: every delivered buffer re-added
    void waitUntilClosing();
    bool isRunning();           // started and not closing
    std::uint64_t startCount(); // how many times start() was called

    // Fills the queued buffers, oldest first, from `samples` and returns each through the
    // callback once it is full. Returns how many samples it took: 0 when no buffer is queued
    // or the device is stopped.
    std::size_t fill(const std::int16_t* samples, std::size_t count);
    // fill() until the samples are used up; what finds no buffer is dropped. Returns the
    // number of samples dropped while started (samples arriving while stopped are not counted).
    std::size_t fillOrDrop(const std::int16_t* samples, std::size_t count);
    // Pads a partly filled buffer with silence and returns it; false when there was none.
    bool padPartialBuffer();
    // Before each callback, set this clock to the audio delivered so far at this rate.
    void driveClock(VirtualClock* clock, std::uint32_t sampleRate);

private:
    void callBack(std::uint32_t message, WaveHeader* header);
    bool running() const { return started_ && !closing_; }    // with mutex_ held
    std::size_t fillable(std::uint32_t maxOutstanding) const; // with mutex_ held
    bool burstReady() const;                                  // with mutex_ held

    WaveInCallbackFunction callback_;
    std::uintptr_t instance_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<WaveHeader*, MaxQueued> queue_{};
    std::size_t queueHead_ = 0;
    std::size_t queueCount_ = 0;
    bool started_ = false;
    bool closing_ = false;
    bool delivering_ = false; // the producer is filling or returning a buffer
    std::uint64_t starts_ = 0;
    std::uint64_t outstanding_ = 0; // delivered and not yet added again
    std::uint32_t burst_ = 0;       // what a producer waiting in waitForBuffers needs; 0: none waits
    std::uint32_t burstMaxOutstanding_ = 0;
    std::uint64_t delivered_ = 0;
    std::uint64_t dropped_ = 0;
    std::size_t fillBytes_ = 0; // of the oldest queued buffer
    std::uint64_t samplesDelivered_ = 0;
    VirtualClock* clock_ = nullptr;
    std::uint32_t clockRate_ = 0;
    std::thread thread_;
};

} // namespace platform
