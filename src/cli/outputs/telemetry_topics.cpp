#include "cli/outputs/telemetry_topics.h"

#include "cli/outputs/event_output.h"

#include "platform/core/clock.h"
#include "platform/core/text_encoding.h"

namespace cli {

namespace {

bool ReplacedInTopics(char32_t c) { return c == '/' || c == '+' || c == '#' || c < 0x20 || (c >= 0x7F && c <= 0x9F); }

} // namespace

std::string TopicLevel(std::string_view windows1252, int number)
{
    if (windows1252.empty())
        return std::to_string(number);
    std::string level;
    for (const char c : windows1252) {
        const bool replaced = ReplacedInTopics(platform::Windows1252ToCodePoint(static_cast<unsigned char>(c)));
        level += replaced ? std::string("_") : platform::Windows1252ToUtf8(std::string_view(&c, 1));
    }
    return level;
}

std::string DefaultTopicPrefix(std::string_view hostName) { return "korvale/" + TopicLevel(hostName, 0); }

std::string ValueTopic(const std::string& prefix, std::string_view nameWindows1252, int number)
{
    return prefix + "/" + TopicLevel(nameWindows1252, number);
}

std::vector<platform::BrokerMessage> FrameMessages(const FrameReport& frame, const std::string& prefix)
{
    std::vector<platform::BrokerMessage> messages{{prefix + "/frame", FormatFrameLine(frame, true), false}};
    for (int i = 0; i < frame.parameterCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        messages.push_back({ValueTopic(prefix, frame.names[at], i + 1), JsonNumber(frame.values[at]), true});
    }
    return messages;
}

std::string LastFrameTopic(const std::string& prefix) { return prefix + "/last_frame"; }

platform::BrokerMessage LastFrameMessage(const FrameReport& frame, const std::string& prefix)
{
    return {LastFrameTopic(prefix), platform::FormatIsoUtc(frame.utc), true};
}

platform::BrokerMessage StatusMessage(const std::string& prefix, bool online)
{
    return {prefix + "/status", online ? "online" : "offline", true};
}

// A limit always names its parameter, so the number never stands in for it.
std::string AlarmTopic(const std::string& prefix, std::string_view parameterWindows1252)
{
    return prefix + "/alarm/" + TopicLevel(parameterWindows1252, 0);
}

std::string SilentTopic(const std::string& prefix) { return prefix + "/silent"; }

std::string_view OnOff(bool on) { return on ? "ON" : "OFF"; }

std::vector<platform::BrokerMessage> EventMessages(const watch::Event& event, const std::string& prefix)
{
    std::vector<platform::BrokerMessage> messages{{prefix + "/events", FormatEventLine(event, true), false}};
    using Kind = watch::EventKind;
    if (event.kind == Kind::Alarm || event.kind == Kind::Clear)
        messages.push_back({AlarmTopic(prefix, event.parameter), std::string(OnOff(event.kind == Kind::Alarm)), true});
    else
        messages.push_back({SilentTopic(prefix), std::string(OnOff(event.kind == Kind::Silent)), true});
    return messages;
}

std::vector<platform::BrokerMessage> WatchStartMessages(const watch::WatchRules& rules, const std::string& prefix)
{
    std::vector<platform::BrokerMessage> messages;
    for (const watch::Limit& limit : rules.limits)
        messages.push_back({AlarmTopic(prefix, limit.parameter), std::string(OnOff(false)), true});
    if (rules.silenceSeconds > 0)
        messages.push_back({SilentTopic(prefix), std::string(OnOff(false)), true});
    return messages;
}

} // namespace cli
