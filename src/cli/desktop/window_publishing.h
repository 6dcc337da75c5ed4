// Publishing for the desktop application: the main window's frames and its watch's events go to
// the MQTT broker (with --mqtt-discovery, Home Assistant's configs before the first frame, and
// again before a frame whose parameters the Parameters dialog or whose limits the Limits dialog
// has changed), and
// the first notice of trouble and the first of dropped frames are shown over the window in a
// message box, as the log's first write failure is; every notice is also printed on the error
// stream.
#pragma once

#include "cli/outputs/telemetry_publishing.h"
#include "ui/main_window.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace cli {

class WindowPublishing final : public MainWindowListener {
public:
    // nullptr with `error` set when publishing cannot start.
    static std::unique_ptr<WindowPublishing> Start(const MqttOptions& options, std::FILE* errors, std::string& error);

    void windowCreated(platform::WindowHandle window) override;
    void frameDecoded(const DecoderContext& context, const telemetry::DecodedFrame& frame) override;
    std::string takeNotice() override;
    void windowDestroyed() override;
    // Kept for the announcements, which the next frame makes afresh.
    void watchRulesChanged(const DecoderContext& context, const watch::WatchRules& rules) override;

    // Publishes the window's watch events.
    watch::EventListener& eventListener() { return *publishing_; }

    // After the window has gone: waits at most `limit` for the broker, then ends the connection.
    void finish(std::chrono::milliseconds limit);

private:
    explicit WindowPublishing(std::FILE* errors) : errors_(errors) {}

    void notice(NoticeKind kind, const std::string& text);
    // Announces the parameters of this frame unless they are the ones announced last.
    void announceParameters(const DecoderContext& context, const FrameReport& frame);

    std::FILE* errors_;
    std::mutex mutex_; // guards what follows: notices come from the publisher's thread
    platform::WindowHandle window_ = nullptr;
    std::deque<std::string> pending_;
    std::set<NoticeKind> shown_;
    std::unique_ptr<TelemetryPublishing> publishing_;
    std::optional<FrameReport> announced_; // the frame whose parameters were announced last
    watch::WatchRules rules_;              // the watch's, as announced
};

} // namespace cli
