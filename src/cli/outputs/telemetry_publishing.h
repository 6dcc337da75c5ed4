// Publishing a front end's frames and its watch's events to an MQTT broker: the system's client,
// the publisher's thread and queue, the topics under the prefix, Home Assistant's discovery
// configs (once, at the start), and what is told in words as it happens.
#pragma once

#include "cli/options/mqtt_options.h"
#include "cli/outputs/frame_output.h"
#include "platform/net/publisher.h"
#include "watch/watch.h"
#include "watch/watch_event.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct DecoderContext;

namespace cli {

// What a notice is about: a front end that shows notices in a window tells each kind once.
enum class NoticeKind {
    Trouble,   // the broker cannot be reached, the connection was lost, or the login was refused
    Dropping,  // the queue is full and its oldest frames are dropped
    Recovered, // connected again (with the count of frames dropped meanwhile)
    Summary,   // at the end: what did not reach the broker
};

// A listener of the watch too: an event is queued like a frame, and the call returns at once.
class TelemetryPublishing final : public watch::EventListener {
public:
    // From the publisher's thread, which waits for it: keep it short.
    using Notice = std::function<void(NoticeKind kind, const std::string& text)>;

    // Starts publishing to the broker of options.broker with `login` (LoadMqttLogin); nullptr
    // with `error` set when it cannot start (no client in this build, no thread).
    static std::unique_ptr<TelemetryPublishing> Start(const MqttOptions& options, platform::BrokerLogin login,
                                                      Notice notice, std::string& error);

    ~TelemetryPublishing() override;

    // Queues the frame's messages, under the station's level where `station` names one of a
    // run's several stations (their status stays the connection's, under the prefix); returns
    // at once.
    void publish(const FrameReport& frame, const std::string& station = {});

    // The parameters in use and the watch's rules, at the start (and again when the rules
    // change, when no limit is in alarm): queues the watch's states at its start and, with
    // --mqtt-discovery, Home Assistant's configs. Returns at once.
    void announce(const DecoderContext& context, const watch::WatchRules& rules, const std::string& station = {});

    // Queues the event's messages; returns at once.
    void onWatchEvent(const watch::Event& event) override;
    void publishEvent(const watch::Event& event, const std::string& station);

    // Waits at most `limit` for every frame to be acknowledged, and once `stopped` (asked as it
    // waits: the run was told to stop) says so at most half a second more, so that a stopped
    // run ends within 2 s; then ends the connection, whatever the network does. Whether every
    // frame reached the broker (a Summary notice tells what did not).
    bool finish(std::chrono::milliseconds limit, const std::function<bool()>& stopped = {});

private:
    TelemetryPublishing(const MqttOptions& options, std::unique_ptr<platform::BrokerClient> client, Notice notice);

    void tell(const platform::PublisherEvent& event);
    std::string summaryText(const platform::PublisherSummary& summary, std::chrono::milliseconds limit) const;
    std::string prefixOf(const std::string& station) const;

    std::string prefix_;
    std::optional<std::string> discoveryPrefix_;
    std::string brokerName_;
    std::size_t queueFrames_;
    Notice notice_;
    std::unique_ptr<platform::BrokerClient> client_;
    std::unique_ptr<platform::Publisher> publisher_;
};

} // namespace cli
