// Home Assistant's MQTT discovery of a receiver: one retained config per entity, on
// DISCOVERY/COMPONENT/NODE/OBJECT/config, that makes the receiver a device of Home Assistant
// with a sensor per parameter in use (on its retained value topic), a problem binary sensor per
// parameter with a limit (on PREFIX/alarm/PARAMETER) and one for silence (on PREFIX/silent),
// and a timestamp sensor of the last frame (PREFIX/last_frame). Every entity is available
// while PREFIX/status says online.
//
// NODE is the topic prefix with every character outside [a-zA-Z0-9_-] replaced by '_'
// ("korvale/radio1" is "korvale_radio1"); prefixes that differ only there share a node. The
// object ids go by the parameter's number, not its name: parameter_N (the value of parameter
// N), alarm_N (its limits), silent, last_frame. So a renamed parameter keeps its entity, and
// each object id a run does not use (a parameter beyond the table's count, one without a
// limit, silence not watched) gets an empty retained config, which removes its entity.
#pragma once

#include "platform/net/broker_client.h"
#include "watch/watch.h"

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// What the configs describe: the receiver's topics and the parameters in use.
struct DiscoveredStation {
    std::string discoveryPrefix;
    std::string topicPrefix;
    std::vector<std::string> names; // Windows-1252, one per parameter in use
    std::vector<std::string> units; // Windows-1252
    watch::WatchRules rules;
    std::string statusPrefix = {}; // where the connection's status is; empty: under topicPrefix
};

// The node id of a topic prefix, as above.
std::string DiscoveryNodeId(std::string_view topicPrefix);

// Home Assistant's device class for a unit (Windows-1252): temperature, power,
// signal_strength, voltage, current; empty where none fits.
std::string_view DeviceClassOf(std::string_view unitWindows1252);

// Every object id's config, or its empty one where the run does not use it.
std::vector<platform::BrokerMessage> DiscoveryMessages(const DiscoveredStation& station);

} // namespace cli
