// The frames behind the main window's history entries. Each entry stays the frame's text; its
// UTC time and values are the entry's line, "2026-12-22T01:24:15.605Z 0A1D96 PA Temp=23.04 °C,
// PA Power=5.064 W, RSSI=-102.5 dBm" (Windows-1252, the values as the value edits show them),
// which the entry shows as its tip while the pointer rests on it, and which the window's status
// shows for the entry the user selects (selectedLine).
#pragma once

#include "context/decoder_context.h"
#include "platform/window/window.h"

#include <string>
#include <vector>

namespace telemetry {
struct DecodedFrame;
}

// The frame's line, with the names and units of the context's parameters in use.
std::string FrameLine(const DecoderContext& context, const telemetry::DecodedFrame& frame);

class FrameHistory {
public:
    // The frame whose text the window's history has just added as its last entry.
    void takeFrame(platform::WindowHandle window, const DecoderContext& context, const telemetry::DecodedFrame& frame);
    // The line of the entry selected in the window's history; empty while none is.
    std::string selectedLine(platform::WindowHandle window) const;
    // A new window starts with an empty history.
    void clear();

private:
    std::vector<std::string> lines_; // by entry
};
