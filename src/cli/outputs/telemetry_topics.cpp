#include "cli/outputs/telemetry_topics.h"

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

std::vector<platform::BrokerMessage> FrameMessages(const FrameReport& frame, const std::string& prefix)
{
    std::vector<platform::BrokerMessage> messages{{prefix + "/frame", FormatFrameLine(frame, true), false}};
    for (int i = 0; i < frame.parameterCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        messages.push_back({prefix + "/" + TopicLevel(frame.names[at], i + 1), JsonNumber(frame.values[at]), true});
    }
    return messages;
}

platform::BrokerMessage StatusMessage(const std::string& prefix, bool online)
{
    return {prefix + "/status", online ? "online" : "offline", true};
}

} // namespace cli
