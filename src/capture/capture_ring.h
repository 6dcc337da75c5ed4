// The ring of capture buffers between the wave-input device and the worker: 43 buffers of one
// block each, handed from the device's callback thread to the worker oldest first, each stamped
// with the tick at which it came back from the device.
#pragma once

#include "context/capture_ring_data.h"
#include "platform/audio/wave_input.h"

#include <cstdint>

namespace capture {

// Allocates and prepares the 43 buffers and hands them to the device in slot order. 1 when all
// are with the device; 0 when an allocation or preparation failed and the ring is Down again.
std::int32_t InitRing(platform::WaveInHandle device, CaptureRing& ring);

// Queues a buffer the device has returned, stamped with its arrival tick (the receiver's clock's
// present reading). 0 when the ring is full (or the header names none of its slots): the buffer
// then stays out of circulation.
std::int32_t PushBlock(CaptureRing& ring, const platform::WaveHeader& header, std::uint32_t arrivalTick);

// Copies the oldest queued block (all 512 bytes) into destination and its arrival tick into
// *arrivalTick unless that is null, then hands the buffer back to the device. 0 when empty.
std::int32_t PopBlock(platform::WaveInHandle device, CaptureRing& ring, std::int16_t* destination,
                      std::uint32_t* arrivalTick);

// Resets the device, so that it returns every buffer it holds and calls back no more, then
// unprepares and frees the buffers. Nothing happens on a ring that is Down.
void ReleaseRing(platform::WaveInHandle device, CaptureRing& ring);

// How many blocks wait in a Ready ring.
std::int32_t QueuedBlocks(CaptureRing& ring);

// What a full ring has refused since InitRing: the blocks lost, and the overruns they were lost
// in (a run of refusals in a row is one).
struct DroppedAudio {
    std::uint32_t blocks = 0;
    std::uint32_t overruns = 0;
};
// Nothing on a ring that is Down.
DroppedAudio ReadDroppedAudio(CaptureRing& ring);

} // namespace capture
