#include "cli/outputs/discovery_configs.h"

#include "support/discovery_config_check.h"
#include "support/json_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

TEST(DiscoveryDeviceClasses, FollowTheUnit)
{
    const std::pair<std::string, std::string> cases[] = {
        {"\xB0"
         "C",
         "temperature"},
        {"W", "power"},
        {"dBm", "signal_strength"},
        {"V", "voltage"},
        {"A", "current"},
        {"", ""},
        {"%", ""},
        {"w", ""},
        {"dB", ""},
        {"\xB0"
         "F",
         ""},
    };
    for (const auto& [unit, deviceClass] : cases)
        EXPECT_EQ(cli::DeviceClassOf(unit), deviceClass) << unit;
}

TEST(DiscoveryNodeIds, AreThePrefixWithWhatHomeAssistantRefusesReplaced)
{
    const std::pair<std::string, std::string> cases[] = {
        {"korvale/radio1", "korvale_radio1"},
        {"site-1_b", "site-1_b"},
        {"Station Nord/\xC3\xA9t\xC3\xA9", "Station_Nord__t_"}, // one '_' per character, not per byte
        {"/a.b:c", "_a_b_c"},
    };
    for (const auto& [prefix, node] : cases)
        EXPECT_EQ(cli::DiscoveryNodeId(prefix), node) << prefix;
}

cli::DiscoveredStation Station(std::uint32_t silenceSeconds)
{
    std::string error;
    watch::WatchRules rules{{*watch::ParseLimit("PA Temp<60", error), *watch::ParseLimit("PA Temp>-20", error)},
                            silenceSeconds};
    return {"ha",
            "korvale/radio1",
            {"PA Temp", "", "RSSI/dB"},
            {"\xB0"
             "C",
             "", "dBm"},
            rules};
}

// The configs by topic, read as JSON; an empty payload as a null.
std::map<std::string, JsonValue> Configs(const std::vector<platform::BrokerMessage>& messages)
{
    std::map<std::string, JsonValue> configs;
    for (const platform::BrokerMessage& message : messages) {
        EXPECT_TRUE(message.retain) << message.topic;
        std::string error;
        const std::optional<JsonValue> config =
            message.payload.empty() ? JsonValue{} : ReadJson(message.payload, error);
        EXPECT_TRUE(config) << message.topic << ": " << error << " in " << message.payload;
        EXPECT_TRUE(configs.emplace(message.topic, config.value_or(JsonValue{})).second) << message.topic;
    }
    return configs;
}

TEST(DiscoveryMessages, GiveEveryEntityItsConfigAsHomeAssistantReadsIt)
{
    const std::map<std::string, JsonValue> configs = Configs(cli::DiscoveryMessages(Station(600)));
    struct Entity {
        const char* topic;
        const char* name;
        const char* stateTopic;
        const char* deviceClass; // nullptr: none
        const char* unit;        // nullptr: none
    };
    const Entity entities[] = {
        {"ha/sensor/korvale_radio1/parameter_1/config", "PA Temp", "korvale/radio1/PA Temp", "temperature",
         "\xC2\xB0"
         "C"},
        {"ha/sensor/korvale_radio1/parameter_2/config", "2", "korvale/radio1/2", nullptr, nullptr},
        {"ha/sensor/korvale_radio1/parameter_3/config", "RSSI/dB", "korvale/radio1/RSSI_dB", "signal_strength", "dBm"},
        {"ha/binary_sensor/korvale_radio1/alarm_1/config", "PA Temp alarm", "korvale/radio1/alarm/PA Temp", "problem",
         nullptr},
        {"ha/binary_sensor/korvale_radio1/silent/config", "Silent", "korvale/radio1/silent", "problem", nullptr},
        {"ha/sensor/korvale_radio1/last_frame/config", "Last frame", "korvale/radio1/last_frame", "timestamp", nullptr},
    };
    for (const Entity& entity : entities) {
        const auto found = configs.find(entity.topic);
        ASSERT_NE(found, configs.end()) << entity.topic;
        const JsonValue& config = found->second;
        const std::string component = std::string(entity.topic).substr(3, std::string(entity.topic).find('/', 3) - 3);
        EXPECT_EQ(DiscoveryConfigError(config, component), "") << entity.topic;
        if (config.type != JsonValue::Type::Object)
            continue;
        EXPECT_EQ(config.find("name")->text, entity.name) << entity.topic;
        EXPECT_EQ(config.find("state_topic")->text, entity.stateTopic) << entity.topic;
        EXPECT_EQ(config.find("availability_topic")->text, "korvale/radio1/status");
        EXPECT_EQ(config.find("payload_available")->text, "online");
        EXPECT_EQ(config.find("payload_not_available")->text, "offline");
        const JsonValue* deviceClass = config.find("device_class");
        EXPECT_EQ(deviceClass ? deviceClass->text : "none", entity.deviceClass ? entity.deviceClass : "none")
            << entity.topic;
        const JsonValue* unit = config.find("unit_of_measurement");
        EXPECT_EQ(unit ? unit->text : "none", entity.unit ? entity.unit : "none") << entity.topic;
        const bool value = std::string(entity.topic).find("parameter_") != std::string::npos;
        const JsonValue* stateClass = config.find("state_class");
        EXPECT_EQ(stateClass ? stateClass->text : "none", value ? "measurement" : "none") << entity.topic;
        const JsonValue* expire = config.find("expire_after");
        EXPECT_EQ(expire ? expire->number : 0.0, value ? 600.0 : 0.0) << entity.topic;
        const JsonValue* device = config.find("device");
        EXPECT_EQ(device->find("identifiers")->items[0].text, "korvale_korvale_radio1");
        EXPECT_EQ(device->find("model")->text, "KORVALE");
        EXPECT_EQ(device->find("sw_version")->text.substr(0, 1), "v");
        if (config.find("payload_on") != nullptr) {
            EXPECT_EQ(config.find("payload_on")->text, "ON");
            EXPECT_EQ(config.find("payload_off")->text, "OFF");
        }
    }
    std::vector<std::string> uniqueIds;
    for (const auto& [topic, config] : configs)
        if (const JsonValue* id = config.find("unique_id"))
            uniqueIds.push_back(id->text);
    EXPECT_EQ(uniqueIds.size(), std::size(entities));
    std::sort(uniqueIds.begin(), uniqueIds.end());
    EXPECT_EQ(std::adjacent_find(uniqueIds.begin(), uniqueIds.end()), uniqueIds.end()) << "unique ids repeat";
}

// Every object id the run does not use gets an empty config, which removes its entity.
TEST(DiscoveryMessages, ClearTheConfigsOfWhatTheRunDoesNotUse)
{
    const std::map<std::string, JsonValue> configs = Configs(cli::DiscoveryMessages(Station(0)));
    const char* cleared[] = {
        "ha/sensor/korvale_radio1/parameter_4/config",    "ha/sensor/korvale_radio1/parameter_5/config",
        "ha/binary_sensor/korvale_radio1/alarm_2/config", "ha/binary_sensor/korvale_radio1/alarm_3/config",
        "ha/binary_sensor/korvale_radio1/alarm_4/config", "ha/binary_sensor/korvale_radio1/alarm_5/config",
        "ha/binary_sensor/korvale_radio1/silent/config",
    };
    for (const char* topic : cleared) {
        const auto found = configs.find(topic);
        ASSERT_NE(found, configs.end()) << topic;
        EXPECT_EQ(found->second.type, JsonValue::Type::Null) << topic << " is not cleared";
    }
    EXPECT_EQ(configs.size(), std::size(cleared) + 5) << "three values, an alarm and the last frame besides";
    EXPECT_EQ(configs.at("ha/sensor/korvale_radio1/parameter_1/config").find("expire_after"), nullptr)
        << "no silence time, no expiry";
}

} // namespace
