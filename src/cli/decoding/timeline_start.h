// Where the UTC times of korvale-decode's timeline start: the moment the run began, the time
// --start-time gives, or the recording's own time (--start-time file) — the origination date
// and time of its Broadcast WAV chunk, read as UTC since the chunk names no zone, else its
// modification time less the length of its audio. A recording's own time must be one it can
// have been made at (cli/options/start_time.h); one that is not, or cannot be read, is refused
// naming the file.
#pragma once

#include "cli/options/decode_options.h"

#include <chrono>
#include <optional>
#include <string>

namespace cli {

struct TimelineStart {
    std::chrono::system_clock::time_point utc;
    std::string told; // which of the recording's own times it is, for standard error; empty otherwise
};

// The start for `options` at `now`; nothing with `error` set when the recording's own time
// cannot be had.
std::optional<TimelineStart> ChooseTimelineStart(const DecodeOptions& options,
                                                 std::chrono::system_clock::time_point now, std::string& error);

} // namespace cli
