#include "cli/outputs/telemetry_publishing.h"

#include "cli/outputs/discovery_configs.h"
#include "cli/outputs/telemetry_topics.h"
#include "context/decoder_context.h"
#include "platform/core/host_name.h"

#include <algorithm>

namespace cli {

namespace {

std::string Frames(std::size_t count) { return std::to_string(count) + (count == 1 ? " frame" : " frames"); }

platform::PublisherSettings Settings(const MqttOptions& options, const std::string& prefix, platform::BrokerLogin login)
{
    platform::PublisherSettings settings;
    settings.session.address = *options.broker;
    settings.session.address.caFile = options.caFile;
    settings.session.login = std::move(login);
    settings.session.will = StatusMessage(prefix, false);
    settings.greeting = StatusMessage(prefix, true);
    settings.farewell = StatusMessage(prefix, false);
    settings.queueBatches = options.queueFrames;
    return settings;
}

} // namespace

std::unique_ptr<TelemetryPublishing> TelemetryPublishing::Start(const MqttOptions& options, platform::BrokerLogin login,
                                                                Notice notice, std::string& error)
{
    std::unique_ptr<platform::BrokerClient> client = platform::SystemBrokerClient();
    if (!client) {
        error = std::string(platform::MissingBrokerClient());
        return nullptr;
    }
    std::unique_ptr<TelemetryPublishing> publishing(
        new TelemetryPublishing(options, std::move(client), std::move(notice)));
    publishing->publisher_ = std::make_unique<platform::Publisher>(
        *publishing->client_, Settings(options, publishing->prefix_, std::move(login)),
        [raw = publishing.get()](const platform::PublisherEvent& event) { raw->tell(event); });
    if (!publishing->publisher_->started()) {
        error = "cannot start the thread that publishes to MQTT";
        return nullptr;
    }
    return publishing;
}

TelemetryPublishing::TelemetryPublishing(const MqttOptions& options, std::unique_ptr<platform::BrokerClient> client,
                                         Notice notice)
    : prefix_((options.topicPrefix.empty() ? DefaultTopicPrefix(platform::HostName()) : options.topicPrefix)
              + (options.station.empty() ? "" : "/" + options.station)),
      discoveryPrefix_(options.discoveryPrefix), brokerName_(platform::BrokerName(*options.broker)),
      queueFrames_(options.queueFrames), notice_(std::move(notice)), client_(std::move(client))
{
}

TelemetryPublishing::~TelemetryPublishing() = default; // the publisher finishes at once if it has not

std::string TelemetryPublishing::prefixOf(const std::string& station) const
{
    return station.empty() ? prefix_ : prefix_ + "/" + station;
}

void TelemetryPublishing::publish(const FrameReport& frame, const std::string& station)
{
    const std::string prefix = prefixOf(station);
    std::vector<platform::BrokerMessage> messages = FrameMessages(frame, prefix);
    messages.push_back(LastFrameMessage(frame, prefix));
    publisher_->publish(std::move(messages));
}

void TelemetryPublishing::announce(const DecoderContext& context, const watch::WatchRules& rules,
                                   const std::string& station)
{
    const std::string prefix = prefixOf(station);
    std::vector<platform::BrokerMessage> messages;
    if (discoveryPrefix_) { // the parameters as the frames' topics count them
        DiscoveredStation discovered{*discoveryPrefix_, prefix, {}, {}, rules, prefix_};
        for (std::int32_t i = 0; i < std::clamp(context.NumParameters, 1, MaxParameters); ++i) {
            discovered.names.emplace_back(context.parameters[i].name);
            discovered.units.emplace_back(context.parameters[i].units);
        }
        messages = DiscoveryMessages(discovered);
    }
    for (platform::BrokerMessage& message : WatchStartMessages(rules, prefix))
        messages.push_back(std::move(message));
    if (!messages.empty())
        publisher_->publish(std::move(messages));
}

void TelemetryPublishing::onWatchEvent(const watch::Event& event) { publishEvent(event, {}); }

void TelemetryPublishing::publishEvent(const watch::Event& event, const std::string& station)
{
    publisher_->publish(EventMessages(event, prefixOf(station)));
}

bool TelemetryPublishing::finish(std::chrono::milliseconds limit, const std::function<bool()>& stopped)
{
    const platform::PublisherSummary summary = publisher_->finish(limit, stopped);
    if (summary.delivered || summary.refused)
        return summary.delivered; // a refusal has been told
    notice_(NoticeKind::Summary, summaryText(summary, limit));
    return false;
}

// Every frame that did not reach the broker, counted once: dropped, or not acknowledged by the end.
std::string TelemetryPublishing::summaryText(const platform::PublisherSummary& summary,
                                             std::chrono::milliseconds limit) const
{
    const std::string by =
        summary.hurried ? " when the run was stopped" : " within " + std::to_string(limit.count() / 1000) + " s";
    if (summary.dropped == 0 && summary.unsent == 0)
        return "the MQTT broker at " + brokerName_ + " did not acknowledge the offline status" + by;
    std::string lost;
    if (summary.dropped > 0)
        lost = Frames(summary.dropped) + " dropped from the full queue";
    if (summary.unsent > 0)
        lost += (lost.empty() ? "" : ", ") + Frames(summary.unsent) + " not acknowledged" + by;
    return "not every frame reached the MQTT broker at " + brokerName_ + ": " + lost;
}

void TelemetryPublishing::tell(const platform::PublisherEvent& event)
{
    using Kind = platform::PublisherEvent::Kind;
    const std::string waiting = "; up to " + Frames(queueFrames_) + " wait and are sent when it can be reached";
    switch (event.kind) {
    case Kind::Unreachable:
        notice_(NoticeKind::Trouble,
                "cannot reach the MQTT broker at " + brokerName_ + ": " + event.reason + (event.ending ? "" : waiting));
        return;
    case Kind::Lost:
        notice_(NoticeKind::Trouble,
                "lost the connection to the MQTT broker at " + brokerName_ + ": " + event.reason + waiting);
        return;
    case Kind::Refused:
        notice_(NoticeKind::Trouble,
                "the MQTT broker at " + brokerName_ + " refused the connection (" + event.reason
                    + "): check --mqtt-user and the password; no frames are published");
        return;
    case Kind::Dropping:
        notice_(NoticeKind::Dropping,
                "the MQTT queue is full (" + Frames(queueFrames_)
                    + "): the oldest frames are dropped until the broker can be reached");
        return;
    case Kind::Connected:
        notice_(NoticeKind::Recovered,
                "connected to the MQTT broker at " + brokerName_ + " again"
                    + (event.dropped > 0 ? "; " + Frames(event.dropped) + " were dropped meanwhile" : ""));
        return;
    }
}

} // namespace cli
