// The MQTT messages of the telemetry: under a prefix, each frame's JSON object (the one
// korvale-decode --json prints) on PREFIX/frame, each value as a plain number on PREFIX/NAME,
// retained, and the receiver's state, online or offline, on PREFIX/status, retained.
//
// A parameter's name is one topic level: its text in UTF-8 with every '/', '+', '#' and control
// character (NUL among them) replaced by '_', and its number (1 to 5) when the name is empty.
// Parameters whose names map to the same level share its topic.
#pragma once

#include "cli/outputs/frame_output.h"
#include "platform/net/broker_client.h"

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// A Windows-1252 name as one topic level; `number` stands in for an empty name.
std::string TopicLevel(std::string_view windows1252, int number);

// korvale/HOSTNAME, the host name mapped as a name is.
std::string DefaultTopicPrefix(std::string_view hostName);

// The frame's object on PREFIX/frame, then each value in use on its own topic.
std::vector<platform::BrokerMessage> FrameMessages(const FrameReport& frame, const std::string& prefix);

// PREFIX/status with "online" or "offline", retained.
platform::BrokerMessage StatusMessage(const std::string& prefix, bool online);

} // namespace cli
