// A decoded frame as the front ends pass it on: with the names and units of the parameters in
// use, from the decoder context.
#pragma once

#include "cli/outputs/frame_output.h"

struct DecoderContext;

namespace telemetry {
struct DecodedFrame;
}

namespace cli {

FrameReport MakeFrameReport(const DecoderContext& context, const telemetry::DecodedFrame& frame);

} // namespace cli
