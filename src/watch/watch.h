// The watch: one receiver's limits and silence time, checked against each decoded frame and
// the receive clock. One alarm per excursion of a value, one silent per silence; events go to
// the listeners at once, on the caller's thread. It keeps no lock: one thread feeds it.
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

// A frame's values as the watch takes them; names and units Windows-1252.
struct FrameValues {
    std::string frameText;
    std::int32_t count = 0; // the parameters in use
    std::array<double, MaxParameters> values{};
    std::array<std::string, MaxParameters> names;
    std::array<std::string, MaxParameters> units;
};

struct WatchRules {
    std::vector<Limit> limits;
    std::uint32_t silenceSeconds = 0; // 0: silence is not watched
};

class Watch {
public:
    // The clock is the receiver's: the system clock live, the recording's own timeline for a
    // file. Silence is counted from the watch's start.
    Watch(WatchRules rules, platform::Clock& clock);

    void addListener(EventListener& listener);
    const WatchRules& rules() const { return rules_; }
    void setRules(WatchRules rules);

    // A frame arrived: heard after a silence, then alarm or clear per limit.
    void takeFrame(const FrameValues& frame);
    // Time passed without a frame: silent once the silence time is reached.
    void checkSilence();

    bool silent() const { return silent_; }
    // Whether the limit at this index of rules().limits is in alarm.
    bool inAlarm(std::size_t limit) const { return inAlarm_[limit]; }

private:
    void tell(const Event& event);

    WatchRules rules_;
    platform::Clock& clock_;
    std::vector<EventListener*> listeners_;
    std::vector<bool> inAlarm_;
    std::uint32_t lastHeardTick_;
    bool silent_ = false;
};

} // namespace watch
