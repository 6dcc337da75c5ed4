#include "capture/capture_control.h"

#include "analysis/spectrum_analyser.h"
#include "analysis/tone_detector.h"
#include "platform/core/clock.h"
#include "support/dtmf_block.h"
#include "support/failing_allocator.h"
#include "support/fake_wave_input.h"
#include "support/headless_dialog.h"
#include "support/refused_threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace capture;
using namespace std::chrono_literals;
using platform::FakeWaveInDevice;
using platform::PostedMessage;

namespace {

// Builds the message expected for a reported key: the character travels in the first parameter and
// the arrival tick of the confirming block in the second.
PostedMessage Key(char key, std::uint32_t tick)
{
    return {analysis::KeyMessage, static_cast<platform::WParam>(key), static_cast<platform::LParam>(tick)};
}

const PostedMessage Redraw{RedrawMessage, 0, 0};

// Polls until the condition holds; false after ten seconds.
bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 10000; ++i) {
        if (condition())
            return true;
        platform::SleepMs(1);
    }
    return false;
}

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::InstallWaveInSystem(&system);
        platform::InstallClock(&clock);
        // Device ids follow the order of adding: 0 accepts the capture format and 1 does not. A
        // device added later by a test gets id 2.
        system.addDevice("Line In", true);
        system.addDevice("Modem", false);
        // This state outlives a capture and a test. A key left in it as already reported would
        // suppress the same key at the start of the next test.
        analysis::TheToneDetectorState() = {};
        context.MainWindowHandle = &window;
        context.ThresholdFactor = 8; // as the main window sets it before the lock exists
        InitCaptureContext(context);
    }

    void TearDown() override
    {
        // A test may have released the context itself, and the lock's existence tells. Otherwise
        // the release here also stops a capture left running by a failed assertion, so it must
        // come before the checks below and before the fakes are uninstalled.
        if (context.ContextLock.exists())
            ReleaseCaptureContext(context);
        EXPECT_FALSE(context.WorkerThread.joinable());
        EXPECT_EQ(allocator.held(), 0);
        ExpectEveryDeviceClosedCleanly();
        // An assertion can leave a test while thread starts are still set to fail, and that
        // setting would carry over to the next test.
        FailThreadStarts(false);
        platform::InstallClock(nullptr);
        platform::InstallWaveInSystem(nullptr);
    }

    // Covers every device opened so far in the test, including those whose start failed later on.
    // Each must have no buffer queued or prepared and must have seen no call out of order.
    void ExpectEveryDeviceClosedCleanly()
    {
        for (FakeWaveInDevice* device : system.openedDevices()) {
            EXPECT_TRUE(device->closed());
            EXPECT_EQ(device->heldCount(), 0u);
            EXPECT_EQ(device->preparedCount(), 0u);
            EXPECT_EQ(device->misuses(), 0);
        }
    }

    // Idle means more than the three state flags: the handle, the ring and the analyser's tables
    // must be gone too. The stop request is left out on purpose, since it stays at 1 after a
    // normal stop.
    void ExpectIdle()
    {
        EXPECT_EQ(IsStarting(context), 0);
        EXPECT_EQ(IsRunning(context), 0);
        EXPECT_EQ(IsStopped(context), 1);
        EXPECT_EQ(context.WaveInHandle, nullptr);
        EXPECT_FALSE(context.ring.lock.exists());
        EXPECT_EQ(context.analyser.size, 0);
        EXPECT_FALSE(context.WorkerThread.joinable());
    }

    // The worker has to be finished before the close, because the close takes away the ring and
    // the analyser that the worker uses. The request flag is still 1 here and is not cleared by
    // stopping.
    void StopAndClose()
    {
        StopCapture(context);
        EXPECT_FALSE(context.WorkerThread.joinable());
        EXPECT_EQ(IsStopRequested(context), 1);
        CloseCapture(context);
        ExpectIdle();
    }

    // Every block is 23 ms after the previous one; returns the tick it is stamped with.
    std::uint32_t Record(FakeWaveInDevice& device, char key,
                         platform::CallbackThread thread = platform::CallbackThread::caller)
    {
        // The clock moves before the block is delivered, so the tick returned below is the one at
        // which the callback sees it.
        clock.advance(23ms);
        EXPECT_TRUE(device.record(DtmfBlock(key), thread));
        return clock.tickCount();
    }

    // Makes the next device record these blocks as soon as it starts, before the worker exists,
    // and then moves the clock on, so that reports carry arrival ticks and not posting times.
    void RecordAtStart(const std::string& blocks)
    {
        ticks.clear();
        // The hook runs inside StartCapture, after this function has returned, so it keeps its own
        // copy of the block list. Afterwards ticks[i] holds the arrival tick of block i.
        system.setStartHook([this, blocks](FakeWaveInDevice& device) {
            for (const char key : blocks)
                ticks.push_back(Record(device, key));
            clock.advance(10s);
        });
    }

    // Signals WakeEvent and waits until the worker has taken the signal; false if it never does.
    bool WakeTheWorker()
    {
        context.WakeEvent.set();
        return WaitFor([this] {
            // A successful wait uses up the signal, so a wait that fails at once means that the
            // worker has already taken it.
            if (!context.WakeEvent.wait(0ms))
                return true;
            context.WakeEvent.set(); // this look took the signal: give it back
            return false;
        });
    }

    // Takes the messages out of the window's queue, so a second call returns only what was posted
    // since the first. Tests with several captures rely on this to look at each one by itself.
    std::vector<PostedMessage> Messages()
    {
        std::vector<PostedMessage> messages;
        while (const auto message = window.takeMessage())
            messages.push_back(*message);
        return messages;
    }

    FailingAllocator allocator;
    AllocatorScope allocatorScope{allocator};
    platform::FakeWaveInSystem system;
    platform::VirtualClock clock{0xFFFFFFF0u, std::chrono::system_clock::time_point{}};
    platform::HeadlessDialog window;
    DecoderContext context;
    std::vector<std::uint32_t> ticks;
};

TEST_F(CaptureTest, StopAndCloseWithNothingStartedChangeNothing)
{
    StopCapture(context);
    // With no worker there is nobody to ask, so the request flag must stay at 0 and not linger as
    // a stale request.
    EXPECT_EQ(IsStopRequested(context), 0);
    EXPECT_EQ(IsStopped(context), 1);
    CloseCapture(context);
    ExpectIdle();
    EXPECT_EQ(system.openCalls(), 0);
}

TEST_F(CaptureTest, StartWhileStartingOrRunningIsRefusedQuietly)
{
    // Sets each flag alone, to show that either one is enough to refuse a start before any device
    // is opened.
    for (const auto set : {SetStarting, SetRunning}) {
        set(context, 1);
        EXPECT_EQ(StartCapture(context, 0), 0);
        set(context, 0);
    }
    EXPECT_EQ(system.openCalls(), 0);

    ASSERT_EQ(StartCapture(context, 0), 1);
    EXPECT_EQ(StartCapture(context, 0), 0); // starting or already running
    // The worker sets Running before it clears Starting: once Starting is 0, Running is 1.
    ASSERT_TRUE(WaitFor([this] { return IsStarting(context) == 0; }));
    EXPECT_EQ(IsRunning(context), 1);
    EXPECT_EQ(StartCapture(context, 0), 0);
    EXPECT_EQ(system.openCalls(), 1);
    EXPECT_TRUE(system.lastDevice()->recording());
    EXPECT_TRUE(window.messageBoxes().empty());
    StopAndClose();
}

// Makes each step of a start fail in turn: the analyser's tables, the device, the ring's buffers
// and their preparation, then the thread. Whatever the earlier steps had acquired must be given
// back, and the same context must be able to start afterwards.
TEST_F(CaptureTest, EveryStartFailureShowsOneMessageAndLeavesCaptureIdle)
{
    const struct Case {
        const char* what;
        std::uint32_t deviceId;
        // Counting starts at 0 and -1 means no failure. The tables are allocations 0 to 2 and the
        // ring's buffers 3 to 45, so buffer 42 is number 3 + 42 = 45.
        int failAllocation; // counting the analyser's three tables, then the ring's 43 buffers
        int failPrepare;
        bool failThread;
        const char* message;
        // Attempts to open count, even refused ones. It is 0 only for the analyser cases, since
        // the tables are allocated before the device is opened.
        int opens;
    } cases[] = {
        {"analyser table 0", 0, 0, -1, false, "Could not open wave device", 0},
        {"analyser table 2", 0, 2, -1, false, "Could not open wave device", 0},
        {"device refuses to open", 0, -1, -1, false, "Could not open wave device", 1},
        {"device lacks the format", 1, -1, -1, false, "Could not open wave device", 1},
        {"no such device", 7, -1, -1, false, "Could not open wave device", 1},
        {"ring buffer 0", 0, 3, -1, false, "Could not open wave device", 1},
        {"ring buffer 42", 0, 45, -1, false, "Could not open wave device", 1},
        {"ring preparation 0", 0, -1, 0, false, "Could not open wave device", 1},
        {"ring preparation 42", 0, -1, 42, false, "Could not open wave device", 1},
        {"worker thread", 0, -1, -1, true, "Could not start thread", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int opensBefore = system.openCalls();
        // Boxes and open calls pile up over the cases, so each case compares with the counts at
        // its own beginning.
        const std::size_t boxesBefore = window.messageBoxes().size();
        FailingAllocator failing(c.failAllocation);
        platform::InstallAllocator(&failing);
        system.failOpens(std::string(c.what) == "device refuses to open");
        system.failPrepareAt(c.failPrepare);
        FailThreadStarts(c.failThread);

        EXPECT_EQ(StartCapture(context, c.deviceId), 0);

        // The fixture's allocator goes back in before the assertion below can leave the test,
        // because the failing one is local to this pass of the loop and must not stay installed.
        platform::InstallAllocator(&allocator);
        EXPECT_EQ(failing.held(), 0);
        ASSERT_EQ(window.messageBoxes().size(), boxesBefore + 1);
        const platform::MessageBoxRecord& box = window.messageBoxes().back();
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, "KORVALE");
        EXPECT_EQ(box.style, platform::MB_OK | platform::MB_ICONWARNING);
        EXPECT_EQ(system.openCalls() - opensBefore, c.opens);
        ExpectIdle();
        ExpectEveryDeviceClosedCleanly();

        // A failed start may leave the request flag at either value, depending on how far it got
        // and on earlier passes. The test only demands that stopping does not change it.
        const std::int32_t stopRequested = IsStopRequested(context);
        StopCapture(context); // returns at once: there is no worker to wait for
        EXPECT_EQ(IsStopRequested(context), stopRequested);
        EXPECT_EQ(IsStopped(context), 1);

        system.failOpens(false);
        system.failPrepareAt(-1);
        FailThreadStarts(false);
        ASSERT_EQ(StartCapture(context, 0), 1); // a later start tries afresh
        StopAndClose();
        EXPECT_EQ(window.messageBoxes().size(), boxesBefore + 1);
    }
    EXPECT_TRUE(Messages().empty());
}

// Plays the case where the system is slow to run a new thread: the stop request is already there
// when the worker's function begins. The worker must still drain the ring and then report itself
// stopped, or StopCapture would wait for ever.
TEST_F(CaptureTest, AWorkerThatBeginsAfterTheStopRequestTakesTheQueuedBlocksAndEnds)
{
    // Opens the device without a worker, so the three blocks stay in the ring until the late
    // thread runs.
    ASSERT_EQ(OpenCaptureDevice(context, 0), 1);
    FakeWaveInDevice& device = *system.lastDevice();
    for (const char key : std::string("..."))
        Record(device, key);
    SetStarting(context, 1); // as StartCapture leaves it just before the worker is created
    SetRunning(context, 0);
    SetStopRequested(context, 0);
    SetStopped(context, 1);
    // The flag itself is only 0 or 1, so -1 would show that the thread never sampled it.
    std::int32_t stoppedWhenRequested = -1;
    std::thread lateWorker([&] {
        while (IsStopRequested(context) == 0)
            std::this_thread::yield();
        stoppedWhenRequested = IsStopped(context);
        WorkerMain(&context);
    });
    // The thread is not the context's own WorkerThread, so StopCapture cannot join it and has to
    // go by the state flags. The join below then waits for the thread itself.
    StopCapture(context);
    lateWorker.join();
    EXPECT_EQ(stoppedWhenRequested, 0); // Stopping: StopCapture waits for the worker
    EXPECT_EQ(IsStarting(context), 0);
    EXPECT_EQ(IsRunning(context), 0);
    EXPECT_EQ(IsStopped(context), 1);
    EXPECT_EQ(context.ring.readPos, 3);
    EXPECT_EQ(context.ring.writePos, 3);
    // All 43 buffers are back with the device, so the drain also returned the three it had read.
    EXPECT_EQ(device.heldCount(), 43u);
    EXPECT_EQ(Messages(), std::vector<PostedMessage>{Redraw});
    CloseCapture(context);
    ExpectIdle();
}

// The worker may find the four blocks before or after the stop request. Both orders must give the
// same result: one drain, no key for blocks without a tone, and one redraw.
TEST_F(CaptureTest, StopRightAfterStartEndsTheWorkerAfterItsDrain)
{
    RecordAtStart("....");
    ASSERT_EQ(StartCapture(context, 0), 1);
    StopAndClose();
    EXPECT_EQ(Messages(), std::vector<PostedMessage>{Redraw});
}

TEST_F(CaptureTest, ADrainOfSeveralBlocksReportsKeysWithTheirTicksThenRedrawsOnce)
{
    const std::string blocks = "555.99##";
    RecordAtStart(blocks);
    ASSERT_EQ(StartCapture(context, 0), 1);
    StopCapture(context);
    EXPECT_EQ(Messages(),
              (std::vector<PostedMessage>{Key('5', ticks[1]), Key('9', ticks[5]), Key('#', ticks[7]), Redraw}));

    // The snapshot and the level are those of the last block.
    analysis::SpectrumAnalyser reference;
    ASSERT_EQ(analysis::InitAnalyser(reference, analysis::BlockSize), 1);
    SampleBlockData last = DtmfBlock('#');
    std::int32_t expected[analysis::BinCount];
    analysis::AnalyseBlock(reference, last.data(), expected);
    analysis::ReleaseAnalyser(reference);
    std::int32_t snapshot[analysis::BinCount];
    CopySpectrumSnapshot(context, snapshot);
    EXPECT_TRUE(std::equal(std::begin(snapshot), std::end(snapshot), std::begin(expected)));
    EXPECT_GT(GetDetectionLevel(context), 0);
    CloseCapture(context);
    ExpectIdle();
}

TEST_F(CaptureTest, BlocksArrivingWhileTheWorkerRunsAreAllReported)
{
    ASSERT_EQ(StartCapture(context, 0), 1);
    // Without this wait the blocks could arrive before the worker's loop, which is the case the
    // start hook already covers.
    ASSERT_TRUE(WaitFor([this] { return IsRunning(context) == 1; }));
    FakeWaveInDevice& device = *system.lastDevice();
    std::vector<std::uint32_t> keyTicks;
    for (const char key : std::string("147")) {
        // The silent block separates one key from the next, the second block brings the key and
        // the third confirms it. The third block's tick is therefore the one expected in the
        // report. The device's own thread delivers them, so callback and worker really overlap.
        Record(device, '.', platform::CallbackThread::own);
        Record(device, key, platform::CallbackThread::own);
        keyTicks.push_back(Record(device, key, platform::CallbackThread::own));
    }
    ASSERT_TRUE(WaitFor([&] { return device.heldCount() == 43u; })); // every block taken and handed back
    StopAndClose();

    std::vector<PostedMessage> keys;
    int redraws = 0;
    const std::vector<PostedMessage> messages = Messages();
    // The cast to void gives both branches of the conditional the same type, since push_back
    // returns nothing.
    for (const PostedMessage& message : messages)
        (message.message == RedrawMessage ? (void)++redraws : keys.push_back(message));
    EXPECT_EQ(keys, (std::vector<PostedMessage>{Key('1', keyTicks[0]), Key('4', keyTicks[1]), Key('7', keyTicks[2])}));
    EXPECT_GE(redraws, 1);
    // Nine blocks were recorded and only a drain that found a block redraws. Timing decides how
    // the blocks are grouped, from one drain for all of them to one drain for each.
    EXPECT_LE(redraws, 9);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), Redraw); // every drain that found blocks ends with a redraw
}

TEST_F(CaptureTest, AWorkerWithoutBlocksPostsNothing)
{
    ASSERT_EQ(StartCapture(context, 0), 1);
    ASSERT_TRUE(WaitFor([this] { return IsRunning(context) == 1; }));
    // Each signal finds the ring empty. Waiting until it is taken makes sure that the worker woke
    // three separate times instead of once for signals that merged.
    for (int wakeUp = 0; wakeUp < 3; ++wakeUp)
        ASSERT_TRUE(WakeTheWorker());
    StopAndClose();
    EXPECT_TRUE(Messages().empty());
}

// The masks belong to the context and are cleared by a start, while the detector's last keys are
// global and are kept. The three captures show what each of these does to the first keys after a
// restart.
TEST_F(CaptureTest, ARestartKeepsTheDetectorsKeysButClearsTheMasks)
{
    const analysis::ToneDetectorState& detector = analysis::TheToneDetectorState();

    RecordAtStart(".5"); // ends with a single unconfirmed 5
    ASSERT_EQ(StartCapture(context, 0), 1);
    StopAndClose();
    EXPECT_EQ(Messages(), std::vector<PostedMessage>{Redraw});
    EXPECT_EQ(detector.LastKey, '5');
    EXPECT_EQ(detector.LastReportedKey, 0);
    EXPECT_NE(context.PrevColumnMask, 0);
    EXPECT_NE(context.PrevRowMask, 0);

    // With the masks kept, the first 5 of the new capture would confirm the old one.
    struct AtStart {
        std::int32_t columnMask, rowMask;
        char lastKey, lastReportedKey;
    };
    std::vector<AtStart> seen;
    const auto observeThenRecord = [&](const std::string& blocks) {
        ticks.clear();
        // The hook looks at the state before it records, so it sees what StartCapture left and not
        // what the new blocks caused. It refers to locals of this test, so no capture may start
        // once the test body has ended.
        system.setStartHook([&, blocks](FakeWaveInDevice& device) {
            seen.push_back({context.PrevColumnMask, context.PrevRowMask, detector.LastKey, detector.LastReportedKey});
            for (const char key : blocks)
                ticks.push_back(Record(device, key));
        });
    };
    // Although LastKey is still 5, the first block only fills the cleared masks again and the
    // second confirms the key, hence ticks[1].
    observeThenRecord("55");
    ASSERT_EQ(StartCapture(context, 0), 1);
    StopAndClose();
    EXPECT_EQ(Messages(), (std::vector<PostedMessage>{Key('5', ticks[1]), Redraw}));

    // The 5 reported last time stays reported until a block without a single key.
    observeThenRecord("55");
    ASSERT_EQ(StartCapture(context, 0), 1);
    StopAndClose();
    EXPECT_EQ(Messages(), std::vector<PostedMessage>{Redraw});

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].columnMask, 0);
    EXPECT_EQ(seen[0].rowMask, 0);
    EXPECT_EQ(seen[0].lastKey, '5');
    EXPECT_EQ(seen[0].lastReportedKey, 0);
    EXPECT_EQ(seen[1].columnMask, 0);
    EXPECT_EQ(seen[1].rowMask, 0);
    EXPECT_EQ(seen[1].lastKey, '5');
    EXPECT_EQ(seen[1].lastReportedKey, '5');
}

TEST_F(CaptureTest, CloseAfterStopThenShutdownHasNoFurtherEffect)
{
    RecordAtStart("12");
    ASSERT_EQ(StartCapture(context, 0), 1);
    FakeWaveInDevice& device = *system.lastDevice();
    StopAndClose();
    // The counts are copied, because the device is looked at again after shutdown and the two sets
    // must be equal. One reset and one close go with 43 unprepared buffers, one for each in the
    // ring.
    const platform::FakeWaveInCalls afterClose = device.calls();
    EXPECT_EQ(afterClose.reset, 1);
    EXPECT_EQ(afterClose.unprepare, 43);
    EXPECT_EQ(afterClose.close, 1);
    EXPECT_EQ(allocator.held(), 0);

    ReleaseCaptureContext(context);
    const platform::FakeWaveInCalls afterShutdown = device.calls();
    EXPECT_EQ(afterShutdown.reset, afterClose.reset);
    EXPECT_EQ(afterShutdown.unprepare, afterClose.unprepare);
    EXPECT_EQ(afterShutdown.close, afterClose.close);
    EXPECT_EQ(system.openCalls(), 1);
    EXPECT_FALSE(context.WakeEvent.exists());
    EXPECT_FALSE(context.ContextLock.exists());
}

TEST_F(CaptureTest, ShutdownWhileRunningStopsAndClosesEverything)
{
    RecordAtStart("3");
    ASSERT_EQ(StartCapture(context, 0), 1);
    FakeWaveInDevice& device = *system.lastDevice();
    // Released without a stop or close first, the context has to do both itself: end the worker,
    // then give back the device, ring and analyser.
    ReleaseCaptureContext(context);
    EXPECT_FALSE(context.WorkerThread.joinable());
    EXPECT_TRUE(device.closed());
    EXPECT_EQ(device.calls().reset, 1);
    EXPECT_EQ(context.WaveInHandle, nullptr);
    EXPECT_EQ(context.analyser.size, 0);
    EXPECT_FALSE(context.ring.lock.exists());
}

TEST_F(CaptureTest, TheCallbackIgnoresNotificationsWithoutABuffer)
{
    // The last two arguments are 0, so there is no buffer header even for WIM_DATA. The callback
    // must then neither touch the ring, which does not exist yet, nor wake the worker.
    for (const std::uint32_t notification : {platform::WIM_OPEN, platform::WIM_CLOSE, platform::WIM_DATA})
        WaveInCallback(nullptr, notification, reinterpret_cast<std::uintptr_t>(&context), 0, 0);
    EXPECT_FALSE(context.WakeEvent.wait(0ms));

    ASSERT_EQ(OpenCaptureDevice(context, 0), 1); // the device sent WIM_OPEN before the ring existed
    EXPECT_FALSE(context.WakeEvent.wait(0ms));
    EXPECT_EQ(context.ring.writePos, 0);
    CloseCapture(context);
    ExpectIdle();
}

TEST_F(CaptureTest, OpensTheChosenDeviceInTheCaptureFormat)
{
    system.addDevice("Second input", true);
    ASSERT_EQ(StartCapture(context, 2), 1);
    const FakeWaveInDevice& device = *system.lastDevice();
    EXPECT_EQ(device.deviceId(), 2u);
    const platform::WaveFormat format = device.format();
    EXPECT_EQ(format.formatTag, platform::WAVE_FORMAT_PCM);
    EXPECT_EQ(format.channels, 1);
    // The derived fields must agree with these: one channel of 16 bits makes 2 bytes a sample, and
    // 11025 samples a second at 2 bytes make 22050 bytes a second.
    EXPECT_EQ(format.samplesPerSec, 11025u);
    EXPECT_EQ(format.avgBytesPerSec, 22050u);
    EXPECT_EQ(format.blockAlign, 2);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.cbSize, 0);
    EXPECT_EQ(device.calls().start, 1);
    EXPECT_EQ(device.heldCount(), 43u);
    StopAndClose();
}

} // namespace
