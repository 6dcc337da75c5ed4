// The watch's events as korvale-decode prints them, in the stream of its frames: a text line
// ("2026-06-01T10:02:11.320Z ALARM PA Temp=65 °C (healthy <60)") or a JSON object of type
// "event". And a decoded frame as the watch takes it.
#pragma once

#include "cli/outputs/frame_output.h"
#include "watch/watch.h"
#include "watch/watch_event.h"

#include <cstdint>
#include <string>

namespace cli {

std::string FormatEventLine(const watch::Event& event, bool json);

// "10 min", "90 s", "2 h": a silence time in its largest whole unit.
std::string SilenceText(std::uint32_t seconds);

watch::FrameValues WatchedValues(const FrameReport& frame);

} // namespace cli
