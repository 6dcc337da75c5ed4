// The analysis of what the capture ring holds, shared by the worker and, when capture analyses
// on the device's own thread, by the device's callback: one thread at a time runs it.
#pragma once

#include "context/decoder_context.h"

#include <cstdint>

namespace capture {

// Takes every queued block, oldest first, through the level meter (when asked for), the
// analyser, the snapshot, the detector and the block observer, handing each buffer back to the
// device; 1 when there was at least one.
std::int32_t AnalyseQueuedBlocks(DecoderContext& context);

} // namespace capture
