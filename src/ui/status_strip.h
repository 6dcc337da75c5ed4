// The status strip along the bottom of the main window, for an operator who glances at it from
// across the room: the input and its state (stopped, listening, recording ended, input lost,
// input lost, retrying; after it the stored device that is gone, until another is chosen, as the
// fallback to the first),
// the level meter (the peak and RMS of the latest analysed block in dBFS, at most about ten
// times a second, marked CLIPPING at full scale and TOO LOW below the level the detector needs),
// the time of the last frame and how long ago it came, the frames logged today (those of earlier
// runs in the day's log counted at the start) and the log's path (its end where it does not fit,
// the whole path in the label's tip), and the audio blocks the capture ring dropped, when
// there are any. The watch's status line above it is the watch's own (ui/window_watch.h). Its fields are labels:
// setting them never moves the focus. The marks are words as well as the alarm colour.
#pragma once

#include "context/decoder_context.h"
#include "platform/core/clock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

enum class InputState { Stopped, Listening, Ended, Lost, Retrying };

// Told, on the main thread, of each run of audio blocks the capture ring drops (one overrun),
// with the blocks lost in it and in the whole capture so far.
class DroppedAudioListener {
public:
    virtual ~DroppedAudioListener() = default;
    virtual void audioDropped(std::uint32_t blocks, std::uint32_t blocksInCapture) = 0;
};

// The listener from the window's creation on; none (nullptr) by default.
void KeepDroppedAudioListener(DroppedAudioListener* listener);

inline constexpr std::uint32_t LevelRefreshMs = 100;        // the meter's numbers change at most this often
inline constexpr std::uint32_t StatusStripRefreshMs = 1000; // how long ago the last frame came, at least this often
inline constexpr double LowLevelDbfs = -50.0;               // RMS below this: too low (keys decode at -45 dBFS a tone)

class StatusStrip {
public:
    StatusStrip(DecoderContext& context, platform::Clock& clock);

    // The input started (its name as the device list shows it): listening.
    void showStart(const std::string& name);
    // The input's state from now on, under the name given at the start.
    void showState(InputState state);
    // The stored device that is not listed any more, which the input's field names after the
    // state until another device is chosen; empty: none (any more).
    void showGoneDevice(const std::string& name);
    // A frame has come at `utc`; logged: it went to the open log.
    void takeFrame(const platform::SystemTime& utc, bool logged);
    // The worker has analysed blocks: the level (no more often than LevelRefreshMs), how long
    // ago the last frame came, and what the ring has dropped.
    void refresh();
    // Time has passed (the window's timer, every StatusStripRefreshMs while it is open): how
    // long ago the last frame came.
    void showTimePassed();

private:
    void showLevel();
    void showLastFrame();
    void showLog();
    void showDropped(); // tells a new overrun
    void showDroppedCount();

    DecoderContext& context_;
    platform::Clock& clock_;
    std::string input_; // the name of the input started last
    InputState state_ = InputState::Stopped;
    std::string goneDevice_;
    std::optional<std::uint32_t> levelShownAt_; // the tick of the meter's last numbers
    std::optional<platform::SystemTime> lastFrame_;
    std::uint32_t lastFrameTick_ = 0;
    platform::SystemTime today_; // the UTC date framesToday_ counts
    std::string logPath_;        // the file the log opened at the window's creation; empty: none
    std::uint32_t framesToday_;  // the log's Data records of that day, then the frames of each day
    std::uint32_t overrunsTold_ = 0;
    std::uint32_t blocksTold_ = 0;
};

// "Peak -6.0 dBFS  RMS -9.0 dBFS", with "  CLIPPING" or "  TOO LOW" after it; "-inf" for silence.
std::string LevelMeterText(const BlockLevelReading& level);
// The path as it fits in maxChars characters: whole where it does, else its end after an
// ellipsis (0x85), from a separator where one lies in that end ("\x85/KORVALE20261222.csv"), so
// that the file name stays in sight.
std::string PathEndWithin(const std::string& path, std::size_t maxChars);
// "Last frame 10:24:15 UTC, 12 s ago" (s below 2 min, min below 2 h, h beyond).
std::string LastFrameText(const platform::SystemTime& utc, std::uint32_t agoMs);
