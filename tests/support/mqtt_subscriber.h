// A test's MQTT subscriber on libmosquitto's own network thread: subscribes (again after every
// reconnection) to a topic filter on a loopback broker and keeps what arrives, in order, for the
// test to wait on.
#pragma once

#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct ReceivedMessage {
    std::string topic;
    std::string payload;
    bool retain = false;
};

class MqttSubscriber {
public:
    using Messages = std::vector<ReceivedMessage>;

    // clientId empty: a clean session; otherwise a lasting one, which the broker keeps (with
    // the messages it queues for it) while the subscriber is away.
    MqttSubscriber(std::uint16_t port, std::string filter, const std::string& clientId = {})
        : filter_(std::move(filter))
    {
        mosquitto_lib_init();
        client_ = mosquitto_new(clientId.empty() ? nullptr : clientId.c_str(), clientId.empty(), this);
        mosquitto_connect_callback_set(client_, OnConnect);
        mosquitto_subscribe_callback_set(client_, OnSubscribe);
        mosquitto_message_callback_set(client_, OnMessage);
        mosquitto_reconnect_delay_set(client_, 1, 1, false);
        connected_ = mosquitto_connect(client_, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS
            && mosquitto_loop_start(client_) == MOSQ_ERR_SUCCESS;
    }
    ~MqttSubscriber()
    {
        mosquitto_disconnect(client_);
        mosquitto_loop_stop(client_, false);
        mosquitto_destroy(client_);
    }
    MqttSubscriber(const MqttSubscriber&) = delete;
    MqttSubscriber& operator=(const MqttSubscriber&) = delete;

    // Waits until the broker has confirmed `count` subscriptions (one per connection).
    bool waitForSubscriptions(int count, std::chrono::seconds limit = std::chrono::seconds(20))
    {
        std::unique_lock lock(mutex_);
        return connected_ && changed_.wait_for(lock, limit, [&] { return subscriptions_ >= count; });
    }

    bool waitFor(const std::function<bool(const Messages&)>& condition,
                 std::chrono::seconds limit = std::chrono::seconds(30))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return condition(messages_); });
    }

    Messages messages()
    {
        const std::lock_guard lock(mutex_);
        return messages_;
    }

    // Publishes at QoS 1, not retained, on the subscriber's own connection.
    bool publish(const std::string& topic, const std::string& payload)
    {
        return mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                                 false)
            == MOSQ_ERR_SUCCESS;
    }

private:
    static MqttSubscriber& Of(void* self) { return *static_cast<MqttSubscriber*>(self); }
    static void OnConnect(mosquitto* client, void* self, int code)
    {
        if (code == 0)
            mosquitto_subscribe(client, nullptr, Of(self).filter_.c_str(), 1);
    }
    static void OnSubscribe(mosquitto*, void* self, int, int, const int*)
    {
        MqttSubscriber& subscriber = Of(self);
        const std::lock_guard lock(subscriber.mutex_);
        ++subscriber.subscriptions_;
        subscriber.changed_.notify_all();
    }
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message)
    {
        MqttSubscriber& subscriber = Of(self);
        const std::lock_guard lock(subscriber.mutex_);
        subscriber.messages_.push_back(
            {message->topic,
             std::string(static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen)),
             message->retain});
        subscriber.changed_.notify_all();
    }

    std::string filter_;
    mosquitto* client_ = nullptr;
    bool connected_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    int subscriptions_ = 0;
    Messages messages_;
};

// The payloads of the messages on one topic, in the order they arrived.
inline std::vector<std::string> PayloadsOn(const MqttSubscriber::Messages& messages, const std::string& topic)
{
    std::vector<std::string> payloads;
    for (const ReceivedMessage& message : messages)
        if (message.topic == topic)
            payloads.push_back(message.payload);
    return payloads;
}

// Every retained message the broker holds under a topic filter ending in "/#", as a new
// subscriber gets them: the broker sends them as it confirms the subscription, before a message
// the subscriber publishes afterwards under the filter comes back, so that one marks their end.
inline MqttSubscriber::Messages RetainedMessages(std::uint16_t port, const std::string& filter)
{
    const std::string marker = filter.substr(0, filter.size() - 1) + "end-of-retained";
    MqttSubscriber subscriber(port, filter);
    if (!subscriber.waitForSubscriptions(1) || !subscriber.publish(marker, "")
        || !subscriber.waitFor([&](const MqttSubscriber::Messages& m) { return !PayloadsOn(m, marker).empty(); }))
        return {{"", "the retained messages did not come", false}};
    MqttSubscriber::Messages retained = subscriber.messages();
    retained.erase(std::find_if(retained.begin(), retained.end(),
                                [&](const ReceivedMessage& message) { return message.topic == marker; }),
                   retained.end());
    return retained;
}
