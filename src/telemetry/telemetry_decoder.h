// The telemetry decoder: turns the reported DTMF keys into hexadecimal digits, recognises a
// frame of 2 x NumParameters keys that arrive within 5 s after more than 5 s of silence, and
// scales its bytes into the parameters' values. What it has to show goes to a display that
// the front end provides; each frame is also written to the event log.
#pragma once

#include "context/telemetry_parameter.h"
#include "platform/core/clock.h"

#include <cstdint>
#include <string_view>

struct DecoderContext;

namespace telemetry {

inline constexpr std::int32_t MaxWindowDigits = 2 * settings::MaxParameters;
inline constexpr std::uint32_t FrameSpanMs = 5000; // a frame's keys arrive less than this apart
inline constexpr std::uint32_t SilenceMs = 5000;   // and more than this after the key before

// The decoder's memory: the process's one (TheTelemetryDecoderState) for the whole run of a
// program with one receiver, each receiver's own where a run has several; nothing resets it.
struct TelemetryDecoderState {
    char DecoderWindow[MaxWindowDigits + 1] = {};         // the latest digits, NUL-terminated
    std::uint32_t ArrivalTicks[MaxWindowDigits + 1] = {}; // entry 2N the newest key's tick
    bool FirstFrame = true;
};

TelemetryDecoderState& TheTelemetryDecoderState();

// A completed frame: its window text (valid during the display call only), the byte of each
// parameter and its value; parameters beyond NumParameters have 0 and 0.0.
struct DecodedFrame {
    platform::SystemTime utc; // the moment of its Data record
    std::string_view text;
    std::int32_t bytes[settings::MaxParameters] = {};
    double values[settings::MaxParameters] = {};
};

// Where the decoder's output goes: the main window's controls, or a terminal.
class TelemetryDisplay {
public:
    virtual ~TelemetryDisplay() = default;
    virtual void appendKey(char key) = 0;
    virtual void appendDigit(char digit) = 0;
    virtual void showDecoderWindow(std::string_view window) = 0;
    // Appends a completed frame's text to the history and selects it.
    virtual void addHistoryEntry(std::string_view frameText) = 0;
    // Replaces the text of a parameter's value edit.
    virtual void showValue(std::int32_t valueEditId, std::string_view text) = 0;
    // The completed frame, after its history entry, values and log record.
    virtual void showFrame(const DecodedFrame& frame) = 0;
};

// Handles one reported key with the tick of the block that confirmed it. A character that is
// not one of the 16 keypad keys is ignored: nothing is shown and the state stays as it was.
// A NumParameters outside 1 to 5 is treated as the nearest of them for the window and the
// timing; below 1, a frame carries zero bytes and values and shows no value.
void DecodeKey(DecoderContext& context, TelemetryDisplay& display, char key, std::uint32_t tick);
// The same for a receiver of several in one run, with its own decoder memory.
void DecodeKey(TelemetryDecoderState& state, DecoderContext& context, TelemetryDisplay& display, char key,
               std::uint32_t tick);

} // namespace telemetry
