// What a recording file tells of when it was made: the origination date and time in its
// Broadcast WAV ("bext") chunk, as the recorder wrote them, and how long its audio lasts (the
// file's own time less that length is when it began). Read with libsndfile on Linux, and from
// WAV files with winmm's mmio functions on Windows.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace platform {

// The bext chunk's origination fields exactly as stored, up to their first NUL: the date in at
// most 10 bytes ("yyyy-mm-dd"), the time in at most 8 ("hh:mm:ss"), the recorder's clock with
// no zone.
struct BroadcastOrigination {
    std::string date;
    std::string time;
};

struct RecordingDating {
    std::optional<BroadcastOrigination> origination; // none without a bext chunk
    std::chrono::nanoseconds duration{0};
};

// Nothing with `error` set when the file cannot be opened as a recording, holds no audio or
// has an unusable rate.
std::optional<RecordingDating> ReadRecordingDating(const std::string& path, std::string& error);

} // namespace platform
