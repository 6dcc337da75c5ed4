// The MQTT messages of the telemetry: under a prefix, each frame's JSON object (the one
// korvale-decode --json prints) on PREFIX/frame, each value as a plain number on PREFIX/NAME,
// retained, and the receiver's state, online or offline, on PREFIX/status, retained. The
// moment of the last frame in ISO 8601 UTC on PREFIX/last_frame, retained.
//
// The watch's events: each one's JSON object (the one korvale-decode --json prints) on
// PREFIX/events, and the states they change, retained: ON or OFF on PREFIX/alarm/PARAMETER
// (PARAMETER the limit's name as one level) and on PREFIX/silent.
//
// A parameter's name is one topic level: its text in UTF-8 with every '/', '+', '#' and control
// character (NUL among them) replaced by '_', and its number (1 to 5) when the name is empty.
// Parameters whose names map to the same level share its topic.
#pragma once

#include "cli/outputs/frame_output.h"
#include "platform/net/broker_client.h"
#include "watch/watch.h"
#include "watch/watch_event.h"

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// A Windows-1252 name as one topic level; `number` stands in for an empty name.
std::string TopicLevel(std::string_view windows1252, int number);

// korvale/HOSTNAME, the host name mapped as a name is.
std::string DefaultTopicPrefix(std::string_view hostName);

// PREFIX/NAME, where the value of parameter `number` (1 to 5) goes.
std::string ValueTopic(const std::string& prefix, std::string_view nameWindows1252, int number);

// The frame's object on PREFIX/frame, then each value in use on its own topic.
std::vector<platform::BrokerMessage> FrameMessages(const FrameReport& frame, const std::string& prefix);

// PREFIX/last_frame with the frame's UTC time, retained.
std::string LastFrameTopic(const std::string& prefix);
platform::BrokerMessage LastFrameMessage(const FrameReport& frame, const std::string& prefix);

// PREFIX/status with "online" or "offline", retained.
platform::BrokerMessage StatusMessage(const std::string& prefix, bool online);

// PREFIX/alarm/PARAMETER and PREFIX/silent: "ON" or "OFF", retained.
std::string AlarmTopic(const std::string& prefix, std::string_view parameterWindows1252);
std::string SilentTopic(const std::string& prefix);
// "ON", "OFF"
std::string_view OnOff(bool on);

// The event's object on PREFIX/events, then the state it changes.
std::vector<platform::BrokerMessage> EventMessages(const watch::Event& event, const std::string& prefix);

// The states at the watch's start: OFF for every limit, and for silence when it is watched.
std::vector<platform::BrokerMessage> WatchStartMessages(const watch::WatchRules& rules, const std::string& prefix);

} // namespace cli
