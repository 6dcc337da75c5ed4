#include "capture/input_reopening.h"

#include "capture/capture_control.h"
#include "support/fake_wave_input.h"
#include "support/headless_dialog.h"
#include "support/refused_threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

using namespace capture;
using namespace std::chrono_literals;

namespace {

struct PauseCase {
    ReopenPauses pauses;
    std::vector<std::chrono::milliseconds> expected; // attempts 0, 1, 2, ...
};

// From the first pause, doubling, to the longest, which stays; a huge attempt number too.
TEST(ReopenPause, DoublesFromTheFirstToTheLongest)
{
    const std::vector<PauseCase> cases = {
        {{1000ms, 60000ms}, {1000ms, 2000ms, 4000ms, 8000ms, 16000ms, 32000ms, 60000ms, 60000ms}},
        {{10ms, 50ms}, {10ms, 20ms, 40ms, 50ms, 50ms}},
        {{7ms, 7ms}, {7ms, 7ms}},
    };
    for (const PauseCase& test : cases) {
        for (std::uint32_t attempt = 0; attempt < test.expected.size(); ++attempt)
            EXPECT_EQ(ReopenPause(test.pauses, attempt), test.expected[attempt])
                << test.pauses.first.count() << " ms, attempt " << attempt;
        EXPECT_EQ(ReopenPause(test.pauses, 4000000000u), test.pauses.longest);
    }
}

class InputReopeningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::InstallWaveInSystem(&system);
        system.addDevice("USB card", true);
        context.MainWindowHandle = &window;
        context.ThresholdFactor = 8;
        InitCaptureContext(context);
    }
    void TearDown() override
    {
        reopening.reset();
        ReleaseCaptureContext(context);
        for (platform::FakeWaveInDevice* device : system.openedDevices())
            EXPECT_EQ(device->misuses(), 0);
        FailThreadStarts(false);
        platform::InstallWaveInSystem(nullptr);
    }

    // The next ReopenDueMessage posted; false when none comes within ten seconds.
    bool WaitForReopenDue()
    {
        for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;)
            if (const auto message = window.takeMessage(100ms); message && message->message == ReopenDueMessage)
                return true;
        return false;
    }

    platform::FakeWaveInSystem system;
    platform::HeadlessDialog window;
    DecoderContext context;
    std::optional<InputReopening> reopening{std::in_place, context, ReopenPauses{1ms, 4ms}};
};

// Each attempt that fails is followed by another after its pause; the one that opens the
// device runs capture, and no attempt follows it.
TEST_F(InputReopeningTest, TriesAfterEachPauseUntilTheDeviceOpensAndThenRuns)
{
    system.failOpens(true);
    ASSERT_TRUE(reopening->lost());
    EXPECT_TRUE(reopening->retrying());
    for (int failed = 0; failed < 3; ++failed) {
        ASSERT_TRUE(WaitForReopenDue()) << "attempt " << failed;
        EXPECT_EQ(reopening->reopen(0), 0);
        EXPECT_TRUE(reopening->retrying());
        EXPECT_EQ(system.openCalls(), failed + 1);
    }
    EXPECT_EQ(reopening->nextPause(), 4ms); // 1, 2, 4, then at most 4
    system.failOpens(false);
    ASSERT_TRUE(WaitForReopenDue());
    EXPECT_EQ(reopening->reopen(0), 1);
    EXPECT_FALSE(reopening->retrying());
    EXPECT_EQ(system.openCalls(), 4);
    ASSERT_NE(system.lastDevice(), nullptr);
    EXPECT_TRUE(system.lastDevice()->recording());
    EXPECT_EQ(reopening->nextPause(), 1ms); // a later loss starts from the first pause again
    EXPECT_EQ(reopening->reopen(0), 0);     // a late message opens nothing more
    EXPECT_EQ(system.openCalls(), 4);
    StopCapture(context);
    CloseCapture(context);
}

// A stop during the pause ends the retrying: a message that was already on its way opens nothing.
TEST_F(InputReopeningTest, ACancelledReopeningOpensNothing)
{
    system.failOpens(true);
    ASSERT_TRUE(reopening->lost());
    ASSERT_TRUE(WaitForReopenDue());
    reopening->cancel();
    EXPECT_FALSE(reopening->retrying());
    system.failOpens(false);
    EXPECT_EQ(reopening->reopen(0), 0);
    EXPECT_EQ(system.openCalls(), 0);
    EXPECT_EQ(context.WaveInHandle, nullptr);
}

// Without a thread for the pause nothing is retried, and the owner is told so.
TEST_F(InputReopeningTest, WithoutAThreadForThePauseNothingIsRetried)
{
    FailThreadStarts(true);
    EXPECT_FALSE(reopening->lost());
    EXPECT_FALSE(reopening->retrying());
    EXPECT_EQ(reopening->reopen(0), 0);
    EXPECT_EQ(system.openCalls(), 0);
}

} // namespace
