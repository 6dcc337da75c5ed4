// What Home Assistant's MQTT discovery needs of a config, checked on its JSON: for a sensor
// and a binary sensor, a name, a state topic, a unique id, a device with identifiers, the
// availability topic with its payloads, and the keys of each kind typed as Home Assistant reads
// them. The reason a config falls short, empty when it does not.
#pragma once

#include "support/json_reader.h"

#include <string>
#include <string_view>

inline std::string DiscoveryConfigError(const JsonValue& config, std::string_view component)
{
    using Type = JsonValue::Type;
    if (config.type != Type::Object)
        return "the config is no JSON object";
    for (const char* key :
         {"name", "state_topic", "unique_id", "availability_topic", "payload_available", "payload_not_available"})
        if (const JsonValue* value = config.find(key);
            value == nullptr || value->type != Type::String || value->text.empty())
            return std::string(key) + " is not a text";
    const JsonValue* device = config.find("device");
    if (device == nullptr || device->type != Type::Object)
        return "device is not an object";
    const JsonValue* identifiers = device->find("identifiers");
    if (identifiers == nullptr || identifiers->type != Type::Array || identifiers->items.empty()
        || identifiers->items[0].type != Type::String)
        return "device.identifiers is not a list of texts";
    for (const char* key : {"name", "model", "sw_version"})
        if (const JsonValue* value = device->find(key); value == nullptr || value->type != Type::String)
            return std::string("device.") + key + " is not a text";
    for (const char* key : {"device_class", "unit_of_measurement", "state_class", "payload_on", "payload_off"})
        if (const JsonValue* value = config.find(key); value != nullptr && value->type != Type::String)
            return std::string(key) + " is not a text";
    if (const JsonValue* expire = config.find("expire_after");
        expire != nullptr && (expire->type != Type::Number || expire->number <= 0))
        return "expire_after is not a number of seconds";
    if (component == "binary_sensor" && (!config.find("payload_on") || !config.find("payload_off")))
        return "a binary sensor lacks payload_on or payload_off";
    return {};
}
