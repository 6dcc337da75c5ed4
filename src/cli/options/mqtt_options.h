// The options of publishing to an MQTT broker, which korvale-decode and korvale share: the
// broker's URL, the topics' prefix, the login (the password from a file or the environment,
// never from the command line), a private CA, the size of the queue and Home Assistant's
// discovery prefix.
#pragma once

#include "cli/options/option_parser.h"
#include "platform/net/broker_client.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr char MqttPasswordVariable[] = "KORVALE_MQTT_PASSWORD";
inline constexpr char DefaultDiscoveryPrefix[] = "homeassistant"; // Home Assistant's own
inline constexpr int ExitNotDelivered = 3;                        // korvale-decode: not every frame reached the broker

struct MqttOptions {
    std::optional<platform::BrokerAddress> broker; // none: nothing is published
    std::string topicPrefix;                       // empty: korvale/HOSTNAME
    std::string user;
    std::string passwordFile;
    std::string caFile;
    std::uint32_t queueFrames = 1000;
    std::optional<std::string> discoveryPrefix; // none: no discovery configs
    std::string station;                        // a level under the prefix for the station; empty: none
};

// The rows of --mqtt, --mqtt-topic, --mqtt-user, --mqtt-password-file, --mqtt-ca, --mqtt-queue,
// --mqtt-discovery[=PREFIX].
void AddMqttOptions(std::vector<OptionRow>& table, MqttOptions& options);

// The checks across the options once all are parsed; a usage error, empty when they are good.
std::string CheckMqttOptions(const MqttOptions& options);

// The help lines of those options.
std::string MqttUsage();

// mqtt://HOST[:PORT] (1883) or mqtts://HOST[:PORT] (8883, TLS), HOST a name, an IPv4 address
// or an IPv6 address in brackets; a trailing "/" is allowed. Nothing, with `error` set, otherwise.
std::optional<platform::BrokerAddress> ParseBrokerUrl(std::string_view url, std::string& error);

// Why a text cannot be a topic prefix; empty when it can. `what` names it in the message.
std::string TopicPrefixError(std::string_view prefix, std::string_view what = "the MQTT topic prefix");

// The login: the user and the password from --mqtt-password-file (its first line) or else from
// KORVALE_MQTT_PASSWORD. False, with `error` set, when the password file cannot be read.
bool LoadMqttLogin(const MqttOptions& options, platform::BrokerLogin& login, std::string& error);

} // namespace cli
