// The analysis of captured blocks, shared by the worker and, when capture analyses on the
// device's own thread, by the device's callback: one thread at a time runs it.
#pragma once

#include "context/decoder_context.h"

#include <cstdint>

namespace capture {

// Takes one block through the level meter (when asked for), the analyser, the display's snapshot
// (when `storesSnapshot`), the detector and the block observer. The analyser overwrites
// `samples`.
void AnalyseCapturedBlock(DecoderContext& context, std::int16_t* samples, std::uint32_t arrivalTick,
                          bool storesSnapshot);

// Takes every queued block, oldest first, through AnalyseCapturedBlock with the snapshot,
// handing each buffer back to the device; 1 when there was at least one.
std::int32_t AnalyseQueuedBlocks(DecoderContext& context);

} // namespace capture
