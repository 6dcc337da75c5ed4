// The watch: one receiver's limits and silence time, checked against each decoded frame and
// the receive clock. One alarm per excursion of a value, one silent per silence; events go to
// the listeners at once, on the caller's thread. It keeps no lock: one thread feeds it.
//
// Time is the receiver's own: the moments given are those of its clock, the system's live and
// the recording's timeline for a file, so a recording decoded fast gives the events it gives
// live. A silence is stamped with the moment it was reached, however late it is checked, and
// it is checked again before every frame, so events come in time order.
#pragma once

#include "platform/core/clock.h"
#include "watch/limit.h"
#include "watch/watch_event.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace watch {

inline constexpr int MaxParameters = 5;
inline constexpr std::uint32_t MaxSilenceSeconds = 7 * 24 * 3600; // a week, well inside the tick counter's wrap

// A frame's values as the watch takes them; names and units Windows-1252.
struct FrameValues {
    std::string frameText;
    std::int32_t count = 0; // the parameters in use
    std::array<double, MaxParameters> values{};
    std::array<std::string, MaxParameters> names;
    std::array<std::string, MaxParameters> units;
};

// A moment of the receive clock: its tick counter and its UTC time.
struct Moment {
    std::uint32_t tick = 0;
    platform::SystemTime utc;
};

struct WatchRules {
    std::vector<Limit> limits;
    std::uint32_t silenceSeconds = 0; // 0: silence is not watched; at most MaxSilenceSeconds
};

class Watch {
public:
    // Silence is counted from the tick of the watch's start.
    Watch(WatchRules rules, std::uint32_t startTick);

    void addListener(EventListener& listener);
    const WatchRules& rules() const { return rules_; }
    // New rules: every alarm taken back, the silence as it was.
    void setRules(WatchRules rules);
    // As at the start, from this tick: no alarm, no silence.
    void restart(std::uint32_t startTick);

    // A frame arrived at this moment: silent if it came after the silence time, heard after a
    // silence, then alarm or clear per limit.
    void takeFrame(const FrameValues& frame, const Moment& moment);
    // Time passed without a frame until now: silent once the silence time is reached.
    void checkSilence(const Moment& now);

    bool silent() const { return silent_; }
    // Whether the limit at this index of rules().limits is in alarm.
    bool inAlarm(std::size_t limit) const { return inAlarm_[limit]; }

private:
    void tell(const Event& event);

    WatchRules rules_;
    std::vector<EventListener*> listeners_;
    std::vector<bool> inAlarm_;
    std::uint32_t lastHeardTick_;
    bool silent_ = false;
};

} // namespace watch
