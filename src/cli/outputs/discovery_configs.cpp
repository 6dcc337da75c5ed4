#include "cli/outputs/discovery_configs.h"

#include "cli/outputs/frame_output.h"
#include "cli/outputs/telemetry_topics.h"
#include "platform/core/text_encoding.h"
#include "resources/product.h"

#include <algorithm>
#include <array>
#include <utility>

namespace cli {

namespace {

bool IsNodeCharacter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// "key":value, value already JSON.
std::string Member(std::string_view key, const std::string& json) { return JsonString(key) + ":" + json; }

std::string Text(std::string_view utf8) { return JsonString(utf8); }
std::string Text1252(std::string_view windows1252) { return JsonString(platform::Windows1252ToUtf8(windows1252)); }

std::string Object(const std::vector<std::string>& members)
{
    std::string json = "{";
    for (const std::string& member : members)
        json += (json.size() > 1 ? "," : "") + member;
    return json + "}";
}

// What one entity's config holds beyond its own keys: its id, the device and availability.
class Entities {
public:
    explicit Entities(const DiscoveredStation& station) : station_(station), node_(DiscoveryNodeId(station.topicPrefix))
    {
    }

    void add(std::string_view component, const std::string& objectId, std::vector<std::string> members)
    {
        members.push_back(Member("unique_id", Text("korvale_" + node_ + "_" + objectId)));
        members.push_back(Member("device", device()));
        const std::string& status = station_.statusPrefix.empty() ? station_.topicPrefix : station_.statusPrefix;
        members.push_back(Member("availability_topic", Text(StatusMessage(status, true).topic)));
        members.push_back(Member("payload_available", Text(StatusMessage(status, true).payload)));
        members.push_back(Member("payload_not_available", Text(StatusMessage(status, false).payload)));
        messages_.push_back({topic(component, objectId), Object(members), true});
    }

    void remove(std::string_view component, const std::string& objectId)
    {
        messages_.push_back({topic(component, objectId), "", true});
    }

    std::vector<platform::BrokerMessage> take() { return std::move(messages_); }

private:
    std::string topic(std::string_view component, const std::string& objectId) const
    {
        return station_.discoveryPrefix + "/" + std::string(component) + "/" + node_ + "/" + objectId + "/config";
    }

    std::string device() const
    {
        return Object({Member("identifiers", "[" + Text("korvale_" + node_) + "]"),
                       Member("name", Text(std::string(resources::ProductName) + " " + station_.topicPrefix)),
                       Member("model", Text(resources::ProductName)),
                       Member("sw_version", Text(resources::ProductVersion))});
    }

    const DiscoveredStation& station_;
    const std::string node_;
    std::vector<platform::BrokerMessage> messages_;
};

std::vector<std::string> ProblemSensor(std::string_view nameUtf8, const std::string& stateTopic)
{
    return {Member("name", Text(nameUtf8)), Member("state_topic", Text(stateTopic)),
            Member("device_class", Text("problem")), Member("payload_on", Text(OnOff(true))),
            Member("payload_off", Text(OnOff(false)))};
}

std::vector<std::string> ValueSensor(const DiscoveredStation& station, std::size_t at)
{
    const std::string& name = station.names[at];
    const std::string& unit = station.units[at];
    std::vector<std::string> members{
        Member("name", name.empty() ? Text(std::to_string(at + 1)) : Text1252(name)),
        Member("state_topic", Text(ValueTopic(station.topicPrefix, name, static_cast<int>(at) + 1)))};
    if (!unit.empty())
        members.push_back(Member("unit_of_measurement", Text1252(unit)));
    if (const std::string_view deviceClass = DeviceClassOf(unit); !deviceClass.empty())
        members.push_back(Member("device_class", Text(deviceClass)));
    members.push_back(Member("state_class", Text("measurement")));
    if (station.rules.silenceSeconds > 0)
        members.push_back(Member("expire_after", std::to_string(station.rules.silenceSeconds)));
    return members;
}

bool HasLimit(const DiscoveredStation& station, const std::string& name)
{
    return std::any_of(station.rules.limits.begin(), station.rules.limits.end(),
                       [&](const watch::Limit& limit) { return limit.parameter == name; });
}

} // namespace

std::string DiscoveryNodeId(std::string_view topicPrefix)
{
    std::string node;
    for (const char32_t c : platform::Utf8CodePoints(topicPrefix).value_or(std::u32string()))
        node += IsNodeCharacter(c) ? static_cast<char>(c) : '_';
    return node;
}

std::string_view DeviceClassOf(std::string_view unitWindows1252)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> Classes{{
        {"\xB0"
         "C",
         "temperature"},
        {"W", "power"},
        {"dBm", "signal_strength"},
        {"V", "voltage"},
        {"A", "current"},
    }};
    for (const auto& [unit, deviceClass] : Classes)
        if (unit == unitWindows1252)
            return deviceClass;
    return {};
}

std::vector<platform::BrokerMessage> DiscoveryMessages(const DiscoveredStation& station)
{
    Entities entities(station);
    for (std::size_t at = 0; at < static_cast<std::size_t>(watch::MaxParameters); ++at) {
        const std::string number = std::to_string(at + 1);
        const bool inUse = at < station.names.size();
        if (inUse)
            entities.add("sensor", "parameter_" + number, ValueSensor(station, at));
        else
            entities.remove("sensor", "parameter_" + number);
        if (inUse && HasLimit(station, station.names[at]))
            entities.add("binary_sensor", "alarm_" + number,
                         ProblemSensor(platform::Windows1252ToUtf8(station.names[at]) + " alarm",
                                       AlarmTopic(station.topicPrefix, station.names[at])));
        else
            entities.remove("binary_sensor", "alarm_" + number);
    }
    if (station.rules.silenceSeconds > 0)
        entities.add("binary_sensor", "silent", ProblemSensor("Silent", SilentTopic(station.topicPrefix)));
    else
        entities.remove("binary_sensor", "silent");
    entities.add("sensor", "last_frame",
                 {Member("name", Text("Last frame")), Member("state_topic", Text(LastFrameTopic(station.topicPrefix))),
                  Member("device_class", Text("timestamp"))});
    return entities.take();
}

} // namespace cli
