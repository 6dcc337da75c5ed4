// The main window: dialog 103 with menu 102. Its procedure creates and tears down the running
// state, starts and stops capture, steps the threshold factor, opens the Parameters dialog, the
// Limits dialog and the About box, and hands the worker's posted keys to the telemetry decoder
// and its redraw requests to the spectrum view. Its watch (ui/window_watch.h) takes each frame
// and checks the silence at each key and redraw; its status strip (ui/status_strip.h) says what
// the input, the level and the log are doing, its timer (StatusStripTimer) keeping "how long
// ago" current. An input that ends (capture/input_end_relay.h) stops the run as the Stop button
// does; a live input lost is opened again after growing pauses (capture/input_reopening.h), the
// run going on meanwhile.
#pragma once

#include "context/decoder_context.h"
#include "platform/window/window.h"
#include "watch/limit.h"
#include "watch/watch.h"
#include "watch/watch_event.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telemetry {
struct DecodedFrame;
}

inline constexpr char StartCaption[] = "&Start";
inline constexpr char StopCaption[] = "&Stop";

// Where the event log is opened at creation; empty (the default) for the current directory.
void KeepLogDirectory(std::string_view directory);

// Whether the key detector runs with the talk-off guard, from the window's creation on; none (the
// default): the stored choice (ui/window_choices.h).
void KeepTalkOffGuard(std::optional<bool> on);

// The pause before the first attempt to open a lost live input again, from the window's
// creation on (the later ones double it, to at most a minute); a second by default.
void KeepFirstReopenPause(std::chrono::milliseconds pause);

// What the program's options give the window's watch: limits and a silence time that take the
// place of the stored ones until the Limits dialog stores new ones, and listeners of its events
// beside the window (the alarm hook, MQTT).
struct GivenWatch {
    std::vector<watch::Limit> limits;            // none: the stored ones
    std::optional<std::uint32_t> silenceSeconds; // none: the stored one
    std::vector<watch::EventListener*> listeners;
};

// From the window's creation on; nothing given by default.
void KeepGivenWatch(GivenWatch given);

// The main window's timer that keeps the status strip's "how long ago" current.
inline constexpr platform::WParam StatusStripTimer = 1;

// Posted to the main window (from any thread) by a front end whose listener has a notice to show.
inline constexpr std::uint32_t NoticeMessage = platform::WM_USER + 2;

// A front end's listener on the main window, on the main thread: told when the window is
// created and destroyed and of every decoded frame, and asked on each NoticeMessage for the
// warning to show in a message box (none when it gives an empty text).
class MainWindowListener {
public:
    virtual ~MainWindowListener() = default;
    virtual void windowCreated(platform::WindowHandle window) = 0;
    virtual void frameDecoded(const DecoderContext& context, const telemetry::DecodedFrame& frame) = 0;
    virtual std::string takeNotice() = 0;
    virtual void windowDestroyed() = 0;
    // The watch's rules at the window's creation and whenever they change afterwards.
    virtual void watchRulesChanged(const DecoderContext& context, const watch::WatchRules& rules) = 0;
};

// The listener from the window's creation on; none (nullptr) by default.
void KeepMainWindowListener(MainWindowListener* listener);

std::intptr_t MainWindowProc(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                             platform::LParam lParam);

// At window destruction: capture released, the font deleted, the log closed.
void ShutdownContext(DecoderContext& context);
