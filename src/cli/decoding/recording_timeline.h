// The clock of a recording decoded faster than real time. Ticks follow the audio delivered so
// far (the backend moves them on block by block), so arrival ticks and frame timing are the
// recording's own. UTC follows the key being handled on the main thread, so that every log
// record is stamped with the moment in the recording it belongs to, however far the backend
// has run ahead of the main thread's loop.
#pragma once

#include "platform/core/clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace cli {

class RecordingTimeline final : public platform::Clock {
public:
    // Starts from the real tick counter's present reading and this UTC time (the moment the
    // recording began)…
    explicit RecordingTimeline(std::chrono::system_clock::time_point startUtc);
    // …or from these.
    RecordingTimeline(std::uint32_t startTick, std::chrono::system_clock::time_point startUtc);

    // The clock the backend drives.
    platform::VirtualClock& delivery() { return delivery_; }

    std::uint32_t tickCount() override { return delivery_.tickCount(); }
    platform::SystemTime utcNow() override;

    // From now on UTC reads as the moment of this tick (the key being handled, delivered
    // less than 2^32 ms ago)…
    void showMomentOf(std::uint32_t tick);
    // …or of the audio delivered so far.
    void showLatest();

private:
    std::uint32_t startTick_;
    std::chrono::system_clock::time_point startUtc_;
    platform::VirtualClock delivery_;
    // Milliseconds from the start to the moment shown: kept whole, since a stream may run for
    // longer than the tick counter takes to wrap.
    std::atomic<std::int64_t> shownMs_{0};
};

} // namespace cli
