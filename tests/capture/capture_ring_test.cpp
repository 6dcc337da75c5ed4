#include "capture/capture_ring.h"

#include "platform/core/clock.h"
#include "support/failing_allocator.h"
#include "support/fake_wave_input.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

using namespace capture;
using namespace std::chrono_literals;
using platform::CallbackThread;
using platform::FakeWaveInDevice;

namespace {

using Block = std::array<std::int16_t, 256>;

Block Marked(std::int16_t mark)
{
    Block block;
    block.fill(mark);
    return block;
}

class RingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::InstallWaveInSystem(&system);
        platform::InstallClock(&clock);
        system.addDevice("Line In", true);
    }

    void TearDown() override
    {
        ReleaseRing(device, ring);
        EXPECT_EQ(allocator.held(), 0);
        for (FakeWaveInDevice* opened : system.openedDevices()) {
            EXPECT_EQ(opened->misuses(), 0);
            EXPECT_EQ(opened->preparedCount(), 0u);
        }
        if (device != nullptr)
            platform::WaveInClose(device);
        platform::InstallClock(nullptr);
        platform::InstallWaveInSystem(nullptr);
    }

    FakeWaveInDevice* OpenDevice()
    {
        EXPECT_EQ(platform::WaveInOpen(&device, 0, platform::WaveFormat{}, PushIntoRing,
                                       reinterpret_cast<std::uintptr_t>(this)),
                  platform::MMSYSERR_NOERROR);
        return system.lastDevice();
    }

    // A ring primed with a device that is recording.
    FakeWaveInDevice* Ready()
    {
        FakeWaveInDevice* fake = OpenDevice();
        EXPECT_EQ(InitRing(device, ring), 1);
        platform::WaveInStart(device);
        return fake;
    }

    static void PushIntoRing(platform::WaveInHandle, std::uint32_t message, std::uintptr_t instance,
                             std::uintptr_t header, std::uintptr_t)
    {
        if (message != platform::WIM_DATA)
            return;
        RingTest& test = *reinterpret_cast<RingTest*>(instance);
        test.pushResults.push_back(
            PushBlock(test.ring, *reinterpret_cast<const platform::WaveHeader*>(header), test.clock.tickCount()));
    }

    // Records a block whose samples all hold `mark`, 23 ms after the previous one; returns the
    // tick it is stamped with.
    std::uint32_t Record(FakeWaveInDevice& fake, std::int16_t mark, CallbackThread thread = CallbackThread::caller)
    {
        clock.advance(23ms);
        const Block block = Marked(mark);
        EXPECT_TRUE(fake.record(block, thread));
        return clock.tickCount();
    }

    // Pops one block and checks that it is the one marked `mark`, stamped `tick`.
    void ExpectPop(std::int16_t mark, std::uint32_t tick)
    {
        Block out{};
        std::uint32_t arrival = 0;
        ASSERT_EQ(PopBlock(device, ring, out.data(), &arrival), 1);
        EXPECT_EQ(out, Marked(mark));
        EXPECT_EQ(arrival, tick);
    }

    void ExpectEmpty(FakeWaveInDevice& fake)
    {
        Block out = Marked(-5);
        std::uint32_t arrival = 77;
        const int addsBefore = fake.calls().add;
        EXPECT_EQ(PopBlock(device, ring, out.data(), &arrival), 0);
        EXPECT_EQ(out, Marked(-5));
        EXPECT_EQ(arrival, 77u);
        EXPECT_EQ(fake.calls().add, addsBefore);
    }

    FailingAllocator allocator;
    AllocatorScope allocatorScope{allocator};
    platform::FakeWaveInSystem system;
    platform::VirtualClock clock{0xFFFFFF00u, std::chrono::system_clock::time_point{}}; // ticks wrap soon
    platform::WaveInHandle device = nullptr;
    CaptureRing ring;
    std::vector<std::int32_t> pushResults;
};

TEST_F(RingTest, StartsEmptyWithEveryBufferWithTheDevice)
{
    FakeWaveInDevice& fake = *Ready();
    EXPECT_TRUE(ring.lock.exists());
    EXPECT_EQ(ring.writePos, 0);
    EXPECT_EQ(ring.readPos, 0);
    for (std::int32_t i = 0; i < RingSlots; ++i) {
        const CaptureSlot& slot = ring.slots[i];
        EXPECT_NE(slot.header.lpData, nullptr);
        EXPECT_EQ(slot.header.dwBufferLength, BufferBytes);
        EXPECT_EQ(slot.header.dwUser, static_cast<std::uintptr_t>(i));
        EXPECT_EQ(slot.prepared, 1);
        EXPECT_EQ(ring.queue[i], -1);
        EXPECT_TRUE(fake.holds(slot.header));
    }
    EXPECT_EQ(fake.heldCount(), 43u);
    EXPECT_EQ(fake.calls().prepare, 43);
    EXPECT_EQ(fake.calls().add, 43);
    EXPECT_EQ(allocator.held(), 43);
    ExpectEmpty(fake);
}

TEST_F(RingTest, BlocksComeOutInPushOrderWithTheirOwnTicks)
{
    for (const int n : {1, 2, 21, 42}) {
        SCOPED_TRACE(n);
        ReleaseRing(device, ring);
        if (device != nullptr)
            platform::WaveInClose(device);
        FakeWaveInDevice& fake = *Ready();
        pushResults.clear();
        std::vector<std::uint32_t> ticks;
        for (std::int16_t i = 0; i < n; ++i)
            ticks.push_back(Record(fake, i));
        EXPECT_EQ(pushResults, std::vector<std::int32_t>(static_cast<std::size_t>(n), 1));
        // The device returned its buffers in the order they were handed to it: slot order.
        for (std::int16_t i = 0; i < n; ++i)
            EXPECT_EQ(ring.queue[i], i);
        clock.advance(1s); // a pop delivers the tick of the push, not of the pop
        for (std::int16_t i = 0; i < n; ++i) {
            ExpectPop(i, ticks[static_cast<std::size_t>(i)]);
            EXPECT_TRUE(fake.holds(ring.slots[i].header)); // handed back at once
        }
        ExpectEmpty(fake);
        EXPECT_EQ(fake.heldCount(), 43u);
    }
}

TEST_F(RingTest, AFullRingRefusesOneBufferAndKeepsItOutOfCirculation)
{
    FakeWaveInDevice& fake = *Ready();
    std::vector<std::uint32_t> ticks;
    for (std::int16_t i = 0; i < 42; ++i)
        ticks.push_back(Record(fake, i));
    const CaptureSlot& refused = ring.slots[42];
    const std::uint32_t tickBefore = refused.arrivalTick;
    Record(fake, 42);
    ASSERT_EQ(pushResults.size(), 43u);
    EXPECT_EQ(pushResults.back(), 0);
    EXPECT_EQ(refused.arrivalTick, tickBefore);
    EXPECT_EQ(ring.writePos, 42);
    EXPECT_EQ(ring.readPos, 0);
    EXPECT_EQ(fake.heldCount(), 0u);

    for (std::int16_t i = 0; i < 42; ++i)
        ExpectPop(i, ticks[static_cast<std::size_t>(i)]);
    ExpectEmpty(fake);
    EXPECT_EQ(fake.heldCount(), 42u);
    EXPECT_FALSE(fake.holds(refused.header));

    // Only 42 buffers circulate now, so the ring can never again be full when one comes back.
    for (int round = 0; round < 3; ++round) {
        ticks.clear();
        for (std::int16_t i = 0; i < 42; ++i)
            ticks.push_back(Record(fake, static_cast<std::int16_t>(100 * round + i)));
        EXPECT_FALSE(fake.record(Marked(0))); // the device holds no buffer to return
        for (std::int16_t i = 0; i < 42; ++i)
            ExpectPop(static_cast<std::int16_t>(100 * round + i), ticks[static_cast<std::size_t>(i)]);
        EXPECT_FALSE(fake.holds(refused.header));
    }
    EXPECT_EQ(std::count(pushResults.begin(), pushResults.end(), 0), 1);
    EXPECT_EQ(fake.calls().add, 43 + 4 * 42);
    EXPECT_EQ(allocator.held(), 43); // set aside, not lost: ReleaseRing frees it with the others
}

TEST_F(RingTest, TheBlocksAFullRingRefusesAreCountedAndANewRingStartsFromNone)
{
    EXPECT_EQ(ReadDroppedAudio(ring).blocks, 0u); // Down
    FakeWaveInDevice& fake = *Ready();
    for (std::int16_t i = 0; i < 42; ++i)
        Record(fake, i);
    EXPECT_EQ(ReadDroppedAudio(ring).blocks, 0u);
    Record(fake, 42);
    EXPECT_EQ(ReadDroppedAudio(ring).blocks, 1u);
    EXPECT_EQ(ReadDroppedAudio(ring).overruns, 1u);
    ExpectPop(0, ring.slots[0].arrivalTick);
    Record(fake, 43);
    EXPECT_EQ(ReadDroppedAudio(ring).blocks, 1u) << "a block queued is no loss";
    ReleaseRing(device, ring);
    EXPECT_EQ(ReadDroppedAudio(ring).blocks, 0u);
    platform::WaveInClose(device);

    Ready();
    EXPECT_EQ(ReadDroppedAudio(ring).blocks, 0u);
    EXPECT_EQ(ReadDroppedAudio(ring).overruns, 0u);
}

// A refusal that follows a queued block starts a new overrun; one that follows a refusal
// belongs to the same one.
TEST_F(RingTest, RefusalsInARowAreOneOverrun)
{
    FakeWaveInDevice& fake = *Ready();
    for (std::int16_t i = 0; i < 42; ++i)
        Record(fake, i);
    const platform::WaveHeader& setAside = ring.slots[42].header; // the device holds it
    const struct {
        bool queueOneFirst; // a block popped and its buffer queued again before the refusal
        std::uint32_t blocks;
        std::uint32_t overruns;
    } refusals[] = {{false, 1, 1}, {false, 2, 1}, {true, 3, 2}, {false, 4, 2}};
    for (const auto& refusal : refusals) {
        if (refusal.queueOneFirst) {
            std::int16_t out[256];
            const std::int32_t slot = ring.queue[ring.readPos];
            ASSERT_EQ(PopBlock(device, ring, out, nullptr), 1);
            EXPECT_EQ(PushBlock(ring, ring.slots[slot].header, clock.tickCount()), 1);
        }
        EXPECT_EQ(PushBlock(ring, setAside, clock.tickCount()), 0);
        EXPECT_EQ(ReadDroppedAudio(ring).blocks, refusal.blocks);
        EXPECT_EQ(ReadDroppedAudio(ring).overruns, refusal.overruns);
    }
}

TEST_F(RingTest, BothPositionsWrapAroundInOrder)
{
    FakeWaveInDevice& fake = *Ready();
    std::int16_t mark = 0;
    const auto burst = [&](int count, std::int32_t writeAfter, std::int32_t readAfter) {
        std::vector<std::uint32_t> ticks;
        for (int i = 0; i < count; ++i)
            ticks.push_back(Record(fake, static_cast<std::int16_t>(mark + i), CallbackThread::own));
        EXPECT_EQ(ring.writePos, writeAfter);
        for (int i = 0; i < count; ++i)
            ExpectPop(static_cast<std::int16_t>(mark + i), ticks[static_cast<std::size_t>(i)]);
        EXPECT_EQ(ring.readPos, readAfter);
        mark = static_cast<std::int16_t>(mark + count);
    };
    burst(30, 30, 30);
    burst(30, 17, 17); // writePos passes 42 while blocks wait, then readPos follows
    burst(26, 0, 0);   // both land exactly on 0
    for (int cycle = 0; cycle < 100; ++cycle)
        burst(1, (1 + cycle) % 43, (1 + cycle) % 43);
    ExpectEmpty(fake);
}

TEST_F(RingTest, PopWithoutTickDestinationStillDeliversTheBlock)
{
    FakeWaveInDevice& fake = *Ready();
    Record(fake, 9);
    Block out{};
    EXPECT_EQ(PopBlock(device, ring, out.data(), nullptr), 1);
    EXPECT_EQ(out, Marked(9));
    EXPECT_EQ(ring.readPos, 1);
    EXPECT_TRUE(fake.holds(ring.slots[0].header));
    ExpectEmpty(fake);
}

TEST_F(RingTest, AShortRecordingIsCopiedWhole)
{
    FakeWaveInDevice& fake = *Ready();
    Block pattern;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::int16_t>(1000 + i);
    ASSERT_TRUE(fake.record(pattern, 100));
    EXPECT_EQ(ring.slots[0].header.dwBytesRecorded, 100u);
    Block out{};
    ASSERT_EQ(PopBlock(device, ring, out.data(), nullptr), 1);
    EXPECT_EQ(out, pattern);
}

TEST_F(RingTest, RefusesAHeaderThatNamesNoneOfItsSlots)
{
    FakeWaveInDevice& fake = *Ready();
    platform::WaveHeader stranger;
    for (const std::uintptr_t user : {std::uintptr_t{5}, std::uintptr_t{43}, ~std::uintptr_t{0}}) {
        stranger.dwUser = user;
        EXPECT_EQ(PushBlock(ring, stranger, clock.tickCount()), 0);
    }
    EXPECT_EQ(ring.writePos, 0);
    ExpectEmpty(fake);
}

TEST_F(RingTest, AFailureAtAnySlotLeavesNothingAllocatedOrPrepared)
{
    enum class Failing { allocation, preparation };
    for (const Failing failing : {Failing::allocation, Failing::preparation}) {
        for (int slot = 0; slot < RingSlots; ++slot) {
            SCOPED_TRACE(::testing::Message()
                         << (failing == Failing::allocation ? "allocation" : "preparation") << " at slot " << slot);
            FailingAllocator caseAllocator(failing == Failing::allocation ? slot : -1);
            platform::InstallAllocator(&caseAllocator);
            system.failPrepareAt(failing == Failing::preparation ? slot : -1);
            pushResults.clear();
            FakeWaveInDevice& fake = *OpenDevice();

            EXPECT_EQ(InitRing(device, ring), 0);

            platform::InstallAllocator(&allocator);
            EXPECT_EQ(caseAllocator.calls(), slot + 1);
            EXPECT_EQ(caseAllocator.held(), 0);
            const platform::FakeWaveInCalls calls = fake.calls();
            EXPECT_EQ(calls.prepare, failing == Failing::allocation ? slot : slot + 1);
            EXPECT_EQ(calls.unprepare, slot);
            EXPECT_EQ(calls.add, slot);
            EXPECT_EQ(calls.reset, 1);
            EXPECT_EQ(pushResults.size(), static_cast<std::size_t>(slot)); // handed back before being freed
            EXPECT_EQ(fake.heldCount(), 0u);
            EXPECT_EQ(fake.preparedCount(), 0u);
            EXPECT_EQ(fake.misuses(), 0);
            EXPECT_FALSE(ring.lock.exists());
            for (const CaptureSlot& s : ring.slots) {
                EXPECT_EQ(s.header.lpData, nullptr);
                EXPECT_EQ(s.prepared, 0);
            }
            EXPECT_EQ(platform::WaveInClose(device), platform::MMSYSERR_NOERROR);
            device = nullptr;
        }
    }
    system.failPrepareAt(-1);
    Ready(); // and the next attempt starts afresh
    EXPECT_EQ(ring.writePos, 0);
}

TEST_F(RingTest, ReleaseOfARingThatIsDownDoesNothing)
{
    CaptureRing neverSetUp;
    ReleaseRing(nullptr, neverSetUp);
    FakeWaveInDevice& fake = *OpenDevice();
    ReleaseRing(device, neverSetUp);
    EXPECT_EQ(fake.calls().reset, 0);
    EXPECT_FALSE(neverSetUp.lock.exists());

    ASSERT_EQ(InitRing(device, ring), 1);
    ReleaseRing(device, ring);
    const platform::FakeWaveInCalls afterFirst = fake.calls();
    EXPECT_EQ(afterFirst.reset, 1);
    EXPECT_EQ(afterFirst.unprepare, 43);
    EXPECT_EQ(allocator.held(), 0);
    ReleaseRing(device, ring);
    EXPECT_EQ(fake.calls().reset, 1);
    EXPECT_EQ(fake.calls().unprepare, 43);
    EXPECT_FALSE(ring.lock.exists());
}

TEST_F(RingTest, ANewRingKeepsNothingFromTheLastCapture)
{
    FakeWaveInDevice& fake = *Ready();
    for (std::int16_t i = 0; i < 5; ++i)
        Record(fake, i);
    ExpectPop(0, ring.slots[0].arrivalTick);
    ExpectPop(1, ring.slots[1].arrivalTick);
    ReleaseRing(device, ring);
    platform::WaveInClose(device);

    FakeWaveInDevice& next = *Ready();
    EXPECT_EQ(ring.writePos, 0);
    EXPECT_EQ(ring.readPos, 0);
    for (const std::int32_t entry : ring.queue)
        EXPECT_EQ(entry, -1);
    ExpectEmpty(next);
}

} // namespace
