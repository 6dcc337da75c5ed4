// A consumer of a wave-input device in the manner of the capture code: it records every
// buffer the callback returns (its bytes, the virtual clock's reading, how many buffers were
// out at that moment) and, on a thread of its own, adds the buffers again, optionally holding
// them until a given number is out.
#pragma once

#include "platform/audio/wave_input.h"
#include "platform/core/clock.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class WaveConsumer {
public:
    static constexpr std::size_t BufferBytes = 512;

    struct Delivery {
        std::vector<std::int16_t> samples; // the buffer's whole contents
        std::uint32_t bytesRecorded = 0;
        std::uintptr_t slot = 0;
        std::chrono::nanoseconds clockElapsed{0};
        std::size_t outstanding = 0; // delivered and not yet added again, this one included
    };

    explicit WaveConsumer(std::size_t buffers = 43, const platform::VirtualClock* clock = nullptr)
        : headers_(buffers), data_(buffers), clock_(clock)
    {
        for (std::size_t i = 0; i < buffers; ++i) {
            headers_[i].lpData = reinterpret_cast<char*>(data_[i].data());
            headers_[i].dwBufferLength = BufferBytes;
            headers_[i].dwUser = i;
        }
    }
    ~WaveConsumer() { stopRecycling(); }

    static void Callback(platform::WaveInHandle, std::uint32_t message, std::uintptr_t instance, std::uintptr_t param1,
                         std::uintptr_t)
    {
        reinterpret_cast<WaveConsumer*>(instance)->received(message, reinterpret_cast<platform::WaveHeader*>(param1));
    }
    std::uintptr_t instance() { return reinterpret_cast<std::uintptr_t>(this); }

    // Prepares and adds every buffer, in slot order.
    bool prime(platform::WaveInHandle device)
    {
        device_ = device;
        for (auto& header : headers_)
            if (device->prepareHeader(header) != platform::MMSYSERR_NOERROR
                || device->addBuffer(header) != platform::MMSYSERR_NOERROR)
                return false;
        return true;
    }
    void unprepareAll()
    {
        for (auto& header : headers_)
            device_->unprepareHeader(header);
    }

    // Adds returned buffers again, each time `holdUntil` of them are waiting (1: at once).
    void startRecycling(std::size_t holdUntil)
    {
        holdUntil_ = holdUntil;
        recycler_ = std::thread([this] { recycle(); });
    }
    void stopRecycling()
    {
        {
            std::lock_guard guard(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        if (recycler_.joinable())
            recycler_.join();
    }
    // Makes the recycler hand back whatever it holds, however few (at the end of the input).
    void releaseHeld()
    {
        {
            std::lock_guard guard(mutex_);
            release_ = true;
        }
        changed_.notify_all();
    }

    bool waitForDeliveries(std::size_t count, std::chrono::seconds timeout = std::chrono::seconds(30))
    {
        std::unique_lock guard(mutex_);
        return changed_.wait_for(guard, timeout, [&] { return deliveries_.size() >= count; });
    }

    std::vector<Delivery> deliveries()
    {
        std::lock_guard guard(mutex_);
        return deliveries_;
    }
    std::vector<std::int16_t> allSamples()
    {
        std::vector<std::int16_t> all;
        for (const Delivery& d : deliveries())
            all.insert(all.end(), d.samples.begin(), d.samples.end());
        return all;
    }
    std::vector<std::uint32_t> messages()
    {
        std::lock_guard guard(mutex_);
        return messages_;
    }
    platform::WaveHeader& header(std::size_t i) { return headers_[i]; }

private:
    void received(std::uint32_t message, platform::WaveHeader* header)
    {
        {
            std::lock_guard guard(mutex_);
            messages_.push_back(message);
            if (message == platform::WIM_DATA) {
                Delivery d;
                const auto* samples = reinterpret_cast<const std::int16_t*>(header->lpData);
                d.samples.assign(samples, samples + header->dwBufferLength / 2);
                d.bytesRecorded = header->dwBytesRecorded;
                d.slot = header->dwUser;
                d.clockElapsed = clock_ ? clock_->elapsed() : std::chrono::nanoseconds(0);
                returned_.push_back(header);
                d.outstanding = ++held_;
                deliveries_.push_back(std::move(d));
            }
        }
        changed_.notify_all();
    }

    void recycle()
    {
        std::unique_lock guard(mutex_);
        for (;;) {
            changed_.wait(
                guard, [&] { return quit_ || (!returned_.empty() && (release_ || returned_.size() >= holdUntil_)); });
            if (quit_)
                return;
            // Like the capture ring, a buffer stops counting as held just before it is added again.
            for (std::size_t n = returned_.size(); n > 0; --n) {
                platform::WaveHeader* header = returned_.front();
                returned_.pop_front();
                --held_;
                guard.unlock();
                device_->addBuffer(*header);
                guard.lock();
            }
        }
    }

    std::vector<platform::WaveHeader> headers_;
    std::vector<std::array<std::int16_t, BufferBytes / 2>> data_;
    const platform::VirtualClock* clock_;
    platform::WaveInHandle device_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Delivery> deliveries_;
    std::vector<std::uint32_t> messages_;
    std::deque<platform::WaveHeader*> returned_; // given back by the device, not yet added again
    std::size_t held_ = 0;
    std::size_t holdUntil_ = 1;
    bool release_ = false;
    bool quit_ = false;
    std::thread recycler_;
};
