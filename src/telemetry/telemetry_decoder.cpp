#include "telemetry/telemetry_decoder.h"

#include "context/decoder_context.h"
#include "log/event_log.h"
#include "platform/core/clock.h"
#include "platform/core/crt.h"
#include "telemetry/line_code.h"

#include <algorithm>
#include <cstring>

namespace telemetry {

namespace {

TelemetryDecoderState decoderState;

// Keeps the last 2N - 1 digits and appends the new one.
void AppendToWindow(TelemetryDecoderState& state, char digit, std::int32_t n)
{
    const std::size_t keep = static_cast<std::size_t>(2 * n - 1);
    const std::size_t length = std::strlen(state.DecoderWindow);
    if (length > keep)
        std::memmove(state.DecoderWindow, state.DecoderWindow + (length - keep), keep);
    const std::size_t kept = std::min(length, keep);
    state.DecoderWindow[kept] = digit;
    state.DecoderWindow[kept + 1] = '\0';
}

void RecordTick(TelemetryDecoderState& state, std::uint32_t tick, std::int32_t n)
{
    for (std::int32_t i = 0; i < 2 * n; ++i)
        state.ArrivalTicks[i] = state.ArrivalTicks[i + 1];
    state.ArrivalTicks[2 * n] = tick;
}

// The window's first and last digits arrived less than 5000 ms apart and, after the first
// frame, the digit before the window more than 5000 ms before its first.
bool CompletesFrame(const TelemetryDecoderState& state, std::uint32_t tick)
{
    if (platform::TickDifference(tick, state.ArrivalTicks[1]) >= FrameSpanMs)
        return false;
    return state.FirstFrame || platform::TickDifference(state.ArrivalTicks[1], state.ArrivalTicks[0]) > SilenceMs;
}

// The value of the window's hexadecimal digit at position; a digit the window does not hold
// (it is shorter than the frame) counts as 0.
std::int32_t NibbleAt(std::string_view window, std::size_t position)
{
    if (position >= window.size())
        return 0;
    return static_cast<std::int32_t>(std::string_view(HexDigits).find(window[position]));
}

DecodedFrame ConvertFrame(const DecoderContext& context, std::string_view window, std::int32_t pairs)
{
    DecodedFrame frame;
    frame.text = window;
    for (std::int32_t i = 0; i < pairs; ++i) {
        const std::size_t low = static_cast<std::size_t>(2 * i);
        const std::int32_t byte = NibbleAt(window, low) + 16 * NibbleAt(window, low + 1);
        const settings::TelemetryParameter& parameter = context.parameters[i];
        frame.bytes[i] = byte;
        frame.values[i] = byte * parameter.multiplier + parameter.offset;
    }
    return frame;
}

} // namespace

TelemetryDecoderState& TheTelemetryDecoderState() { return decoderState; }

void DecodeKey(DecoderContext& context, TelemetryDisplay& display, char key, std::uint32_t tick)
{
    DecodeKey(decoderState, context, display, key, tick);
}

void DecodeKey(TelemetryDecoderState& state, DecoderContext& context, TelemetryDisplay& display, char key,
               std::uint32_t tick)
{
    const auto nibble = KeyToNibble(key);
    if (!nibble)
        return;
    const char digit = HexDigits[*nibble];
    display.appendKey(key);
    display.appendDigit(digit);

    const std::int32_t n = std::clamp(context.NumParameters, 1, settings::MaxParameters);
    AppendToWindow(state, digit, n);
    display.showDecoderWindow(state.DecoderWindow);
    RecordTick(state, tick, n);
    if (!CompletesFrame(state, tick))
        return;

    state.FirstFrame = false;
    display.addHistoryEntry(state.DecoderWindow);
    const std::int32_t pairs = std::clamp(context.NumParameters, 0, settings::MaxParameters);
    DecodedFrame frame = ConvertFrame(context, state.DecoderWindow, pairs);
    for (std::int32_t i = 0; i < pairs; ++i)
        display.showValue(context.parameters[i].valueEditId, platform::FormatG(frame.values[i], 4));
    frame.utc = eventlog::WriteDataRecord(context, frame.text, frame.bytes, frame.values);
    display.showFrame(frame);
}

} // namespace telemetry
