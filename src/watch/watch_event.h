// What the watch tells its listeners: a value leaving its healthy range (alarm) or coming back
// (clear), and the station falling silent (silent) or being heard again (heard). Names, units
// and limits are Windows-1252 bytes, as the parameter table holds them.
#pragma once

#include "platform/core/clock.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace watch {

enum class EventKind { Alarm, Clear, Silent, Heard };

struct Event {
    EventKind kind = EventKind::Alarm;
    platform::SystemTime utc;                                // on the receiver's timeline
    std::string parameter;                                   // alarm and clear: the parameter's name
    double value = std::numeric_limits<double>::quiet_NaN(); // alarm and clear: the value seen
    std::string unit;                                        // alarm and clear: the parameter's unit
    std::string limit;                // alarm and clear: the healthy range, "<60", ">-110", "=4..6"
    std::string frameText;            // the frame that raised it; empty for silent
    std::uint32_t silenceSeconds = 0; // silent: how long no frame came
};

// "alarm", "clear", "silent", "heard"
std::string_view EventName(EventKind kind);

// Takes the watch's events. Called on the thread that feeds the watch, so a listener that
// does slow work (a program, the network) hands it over and returns.
class EventListener {
public:
    virtual ~EventListener() = default;
    virtual void onWatchEvent(const Event& event) = 0;
};

} // namespace watch
