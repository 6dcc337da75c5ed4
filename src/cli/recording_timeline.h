// The clock of a recording decoded faster than real time. Ticks follow the audio delivered so
// far (the backend moves them on block by block), so arrival ticks and frame timing are the
// recording's own. UTC follows the key being handled on the main thread, so that every log
// record is stamped with the moment in the recording it belongs to, however far the backend
// has run ahead of the main thread's loop.
#pragma once

#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace cli {

class RecordingTimeline final : public platform::Clock {
public:
    // Starts from the real clocks' present readings.
    RecordingTimeline();

    // The clock the backend drives.
    platform::VirtualClock& delivery() { return delivery_; }

    std::uint32_t tickCount() override { return delivery_.tickCount(); }
    platform::SystemTime utcNow() override;

    // From now on UTC reads as the moment of this tick (the key being handled)…
    void showMomentOf(std::uint32_t tick) { shownTick_.store(tick); }
    // …or of the audio delivered so far.
    void showLatest() { shownTick_.store(delivery_.tickCount()); }

private:
    RecordingTimeline(std::uint32_t startTick, std::chrono::system_clock::time_point startUtc);

    std::uint32_t startTick_;
    std::chrono::system_clock::time_point startUtc_;
    platform::VirtualClock delivery_;
    std::atomic<std::uint32_t> shownTick_;
};

} // namespace cli
