// The main window's watch: the stored limits and silence time (settings/stored_limits.h), or
// those the program's options give until the Limits dialog stores new ones, checked against
// every frame the window decodes, and against the receive clock as blocks are analysed; the
// silence is counted from the start of capture. Its events go to the listeners given too.
// A parameter whose value is in alarm shows its name and value in red and AlarmMark after the
// value, so that the alarm does not rest on colour alone; once the value is back inside they show as before. The status
// line below the controls says what is in force: "No frame for 10 min" while the station is
// silent, then "ALARM PA Temp=72.73 °C (healthy <60)" for each value in alarm, divided by "; ".
// The line of the history entry the user selects (ui/frame_history.h) follows them, until the
// next frame selects its own entry. Values older than the silence time (an hour while none is
// set) show StaleMark after them, so that an old value is not taken for the station's present
// state; the next frame takes it off.
// Nothing here opens a box: an alarm never holds up the receiver.
#pragma once

#include "context/decoder_context.h"
#include "platform/core/clock.h"
#include "platform/window/window.h"
#include "ui/main_window.h"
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
inline constexpr char StaleMark[] = " ~";
// How old values are stale while no silence time is set.
inline constexpr std::uint32_t StaleSecondsWithoutSilence = 3600;

class WindowWatch final : public watch::EventListener {
public:
    // The rules stored for the context's table, or given, on the context's main window; the
    // listener (none: nullptr) is told of them now and whenever they change.
    WindowWatch(const DecoderContext& context, platform::Clock& clock, const GivenWatch& given,
                MainWindowListener* rulesListener);
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // The rules afresh after the Parameters dialog (the names may have changed), every mark
    // taken off.
    void reload();
    // After the Limits dialog has stored new rules: they take the place of any given.
    void takeStoredRules();
    // Capture starts: the silence is counted from now, and every mark is taken off until a frame
    // brings its alarm back.
    void restart();
    // The text the decoder has just put into a value edit, for the frame it is completing.
    void noteValue(std::int32_t valueEditId, std::string_view text);
    // The completed frame: its values to the watch, then the marks as the watch leaves them.
    void takeFrame(const telemetry::DecodedFrame& frame);
    // Time has passed: the silence is checked, and whether the values are stale.
    void checkSilence();
    // The line of the history entry the user has selected; empty for none.
    void showSelectedFrame(std::string line);

    void onWatchEvent(const watch::Event& event) override;

private:
    watch::WatchRules rules() const;
    void useRules();
    bool inAlarm(std::int32_t parameter) const;
    bool valuesStale() const;
    void showValues();
    void showStatus();

    const DecoderContext& context_;
    platform::Clock& clock_;
    GivenWatch given_; // its limits and silence time given up once the Limits dialog stores others
    MainWindowListener* rulesListener_;
    watch::Watch watch_;

    std::string values_[settings::MaxParameters]; // as the decoder showed them, without the mark
    std::vector<watch::Event> alarms_;            // in force, in the order they were raised
    std::optional<std::uint32_t> lastFrameTick_;  // none before the first frame
    bool stale_ = false;                          // the values shown are marked stale
    std::string selectedFrame_;
};

// "No frame for 10 min" (whole minutes), "No frame for 90 s" otherwise.
std::string SilenceStatusText(std::uint32_t silenceSeconds);
// "ALARM PA Temp=72.73 °C (healthy <60)", the value as the window shows values (Windows-1252).
std::string AlarmStatusText(const watch::Event& alarm);
