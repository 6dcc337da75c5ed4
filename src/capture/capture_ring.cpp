#include "capture/capture_ring.h"

#include "platform/core/memory.h"

#include <cstring>

namespace capture {

namespace {

std::int32_t NextPosition(std::int32_t position) { return (position + 1) % RingSlots; }

void ClearSlots(CaptureRing& ring)
{
    for (std::int32_t i = 0; i < RingSlots; ++i) {
        ring.slots[i].header.lpData = nullptr;
        ring.slots[i].prepared = 0;
        ring.queue[i] = -1;
    }
}

// Allocates, prepares and hands over one slot's buffer; 0 when it could not be allocated or
// prepared.
std::int32_t PrimeSlot(platform::WaveInHandle device, CaptureSlot& slot, std::int32_t index)
{
    platform::WaveHeader& header = slot.header;
    header.lpData = static_cast<char*>(platform::Allocate(BufferBytes));
    if (header.lpData == nullptr)
        return 0;
    header.dwBufferLength = BufferBytes;
    header.dwFlags = 0;
    header.dwUser = static_cast<std::uintptr_t>(index);
    if (platform::WaveInPrepareHeader(device, header) != platform::MMSYSERR_NOERROR)
        return 0;
    slot.prepared = 1;
    platform::WaveInAddBuffer(device, header);
    return 1;
}

} // namespace

std::int32_t InitRing(platform::WaveInHandle device, CaptureRing& ring)
{
    ring.lock.create();
    ring.writePos = 0;
    ring.readPos = 0;
    ring.droppedBlocks = 0;
    ring.overruns = 0;
    ring.refusing = 0;
    ClearSlots(ring);
    for (std::int32_t i = 0; i < RingSlots; ++i) {
        if (PrimeSlot(device, ring.slots[i], i) == 0) {
            ReleaseRing(device, ring);
            return 0;
        }
    }
    return 1;
}

std::int32_t PushBlock(CaptureRing& ring, const platform::WaveHeader& header, std::uint32_t arrivalTick)
{
    const std::uintptr_t slot = header.dwUser;
    if (slot >= static_cast<std::uintptr_t>(RingSlots) || &ring.slots[slot].header != &header)
        return 0;
    platform::ScopedLock guard(ring.lock);
    if (NextPosition(ring.writePos) == ring.readPos) {
        ++ring.droppedBlocks;
        ring.overruns += ring.refusing == 0 ? 1 : 0;
        ring.refusing = 1;
        return 0;
    }
    ring.refusing = 0;
    ring.queue[ring.writePos] = static_cast<std::int32_t>(slot);
    ring.slots[slot].arrivalTick = arrivalTick;
    ring.writePos = NextPosition(ring.writePos);
    return 1;
}

std::int32_t PopBlock(platform::WaveInHandle device, CaptureRing& ring, std::int16_t* destination,
                      std::uint32_t* arrivalTick)
{
    std::int32_t slot = -1;
    {
        platform::ScopedLock guard(ring.lock);
        if (ring.writePos == ring.readPos)
            return 0;
        slot = ring.queue[ring.readPos];
    }
    // Until the buffer goes back to the device, neither the device nor PushBlock touches it.
    CaptureSlot& taken = ring.slots[slot];
    std::memcpy(destination, taken.header.lpData, BufferBytes);
    if (arrivalTick != nullptr)
        *arrivalTick = taken.arrivalTick;
    {
        platform::ScopedLock guard(ring.lock);
        ring.readPos = NextPosition(ring.readPos);
    }
    platform::WaveInAddBuffer(device, taken.header);
    return 1;
}

std::int32_t QueuedBlocks(CaptureRing& ring)
{
    platform::ScopedLock guard(ring.lock);
    return (ring.writePos - ring.readPos + RingSlots) % RingSlots;
}

DroppedAudio ReadDroppedAudio(CaptureRing& ring)
{
    if (!ring.lock.exists())
        return {};
    platform::ScopedLock guard(ring.lock);
    return {ring.droppedBlocks, ring.overruns};
}

void ReleaseRing(platform::WaveInHandle device, CaptureRing& ring)
{
    if (!ring.lock.exists())
        return;
    // The device hands back every buffer it holds, through the callback, before this returns.
    platform::WaveInReset(device);
    for (CaptureSlot& slot : ring.slots) {
        if (slot.prepared == 1) {
            platform::WaveInUnprepareHeader(device, slot.header);
            slot.prepared = 0;
        }
        platform::Release(slot.header.lpData);
        slot.header.lpData = nullptr;
    }
    ring.lock.destroy();
}

} // namespace capture
