// The main window's watch: the stored limits and silence time (settings/stored_limits.h) checked
// against every frame the window decodes, and against the receive clock as blocks are analysed;
// the silence is counted from the start of capture.
// A parameter whose value is in alarm shows its name and value in red (Win32 keeps a disabled
// edit's text grey: there the name alone is red) and AlarmMark after the value, so that the alarm
// does not rest on colour alone; once the value is back inside they show as before. The status
// line below the controls says what is in force: "No frame for 10 min" while the station is
// silent, then "ALARM PA Temp=72.73 °C (healthy <60)" for each value in alarm, divided by "; ".
// Nothing here opens a box: an alarm never holds up the receiver.
#pragma once

#include "context/decoder_context.h"
#include "platform/core/clock.h"
#include "platform/window/window.h"
#include "watch/watch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telemetry {
struct DecodedFrame;
}

inline constexpr char AlarmMark[] = " !";

class WindowWatch final : public watch::EventListener {
public:
    // The rules stored for the context's table, on the context's main window.
    WindowWatch(const DecoderContext& context, platform::Clock& clock);
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // The stored rules afresh (after the Limits or the Parameters dialog), every mark taken off.
    void reload();
    // Capture starts: the silence is counted from now, and every mark is taken off until a frame
    // brings its alarm back.
    void restart();
    // The text the decoder has just put into a value edit, for the frame it is completing.
    void noteValue(std::int32_t valueEditId, std::string_view text);
    // The completed frame: its values to the watch, then the marks as the watch leaves them.
    void takeFrame(const telemetry::DecodedFrame& frame);
    // Time has passed: the silence is checked.
    void checkSilence();

    void onWatchEvent(const watch::Event& event) override;

private:
    bool inAlarm(std::int32_t parameter) const;
    void showValues();
    void showStatus();

    const DecoderContext& context_;
    platform::Clock& clock_;
    std::optional<watch::Watch> watch_; // always made; remade by restart

    std::string values_[settings::MaxParameters]; // as the decoder showed them, without the mark
    std::vector<watch::Event> alarms_;            // in force, in the order they were raised
};

// "No frame for 10 min" (whole minutes), "No frame for 90 s" otherwise.
std::string SilenceStatusText(std::uint32_t silenceSeconds);
// "ALARM PA Temp=72.73 °C (healthy <60)", the value as the window shows values (Windows-1252).
std::string AlarmStatusText(const watch::Event& alarm);
