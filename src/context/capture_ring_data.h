// The capture ring's data, a part of the decoder context: its buffers, their queue and their
// arrival ticks. What works on it is in capture/capture_ring.h.
#pragma once

#include "platform/audio/wave_input.h"
#include "platform/core/sync.h"

#include <cstdint>

namespace capture {

inline constexpr std::int32_t RingSlots = 43;     // buffers, and queue positions (42 usable)
inline constexpr std::uint32_t BufferBytes = 512; // one block of 256 16-bit mono samples

struct CaptureSlot {
    platform::WaveHeader header;   // dwUser names the slot when the device returns the header
    std::uint32_t arrivalTick = 0; // GetTickCount when the block was queued
    std::int32_t prepared = 0;     // 1 while the header is prepared with the device
};

// The ring is Ready exactly while its lock exists (from InitRing to ReleaseRing), Down otherwise.
struct CaptureRing {
    platform::Lock lock; // guards queue, writePos, readPos and the arrival ticks
    CaptureSlot slots[RingSlots];
    std::int32_t queue[RingSlots] = {}; // slot index waiting at each position; -1 after InitRing
    std::int32_t writePos = 0;          // next position PushBlock fills
    std::int32_t readPos = 0;           // next position PopBlock takes
    // Blocks refused because the ring was full, and the runs of refusals in a row they came in
    // (an overrun), since InitRing; refusing is 1 while the latest push was refused.
    std::uint32_t droppedBlocks = 0;
    std::uint32_t overruns = 0;
    std::int32_t refusing = 0;
};

} // namespace capture
