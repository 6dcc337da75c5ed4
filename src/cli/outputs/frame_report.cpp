#include "cli/outputs/frame_report.h"

#include "context/decoder_context.h"
#include "telemetry/telemetry_decoder.h"

#include <algorithm>

namespace cli {

FrameReport MakeFrameReport(const DecoderContext& context, const telemetry::DecodedFrame& frame)
{
    FrameReport report;
    report.utc = frame.utc;
    report.frameText = frame.text;
    report.parameterCount = std::clamp(context.NumParameters, 1, MaxParameters);
    for (std::size_t i = 0; i < MaxParameters; ++i) {
        report.bytes[i] = frame.bytes[i];
        report.values[i] = frame.values[i];
        report.names[i] = context.parameters[i].name;
        report.units[i] = context.parameters[i].units;
    }
    return report;
}

} // namespace cli
