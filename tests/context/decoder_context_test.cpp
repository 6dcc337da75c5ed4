#include "context/decoder_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

TEST(DecoderContext, StartsAllZero)
{
    DecoderContext& context = TheDecoderContext();
    EXPECT_EQ(context.WaveInHandle, nullptr);
    EXPECT_EQ(context.MainWindowHandle, nullptr);
    EXPECT_FALSE(context.ring.lock.exists());
    EXPECT_FALSE(context.WakeEvent.exists());
    EXPECT_FALSE(context.WorkerThread.joinable());
    EXPECT_EQ(context.DetectionLevel, 0);
    EXPECT_EQ(context.ThresholdFactor, 0);
    EXPECT_EQ(context.StoppedFlag, 0);
    EXPECT_EQ(context.analyser.size, 0);
    EXPECT_FALSE(context.ContextLock.exists());
    for (std::int32_t m : context.SpectrumSnapshot)
        EXPECT_EQ(m, 0);
}

TEST(DecoderContext, AccessorsReadWhatWasWritten)
{
    DecoderContext context;
    context.ContextLock.create();
    const struct {
        void (*set)(DecoderContext&, std::int32_t);
        std::int32_t (*get)(DecoderContext&);
        std::int32_t DecoderContext::*member;
    } accessors[] = {
        {SetStarting, IsStarting, &DecoderContext::StartingFlag},
        {SetRunning, IsRunning, &DecoderContext::RunningFlag},
        {SetStopRequested, IsStopRequested, &DecoderContext::StopRequestFlag},
        {SetStopped, IsStopped, &DecoderContext::StoppedFlag},
        {SetThresholdFactor, GetThresholdFactor, &DecoderContext::ThresholdFactor},
        {SetDetectionLevel, GetDetectionLevel, &DecoderContext::DetectionLevel},
    };
    std::int32_t value = 11;
    for (const auto& a : accessors) {
        a.set(context, value);
        EXPECT_EQ(context.*a.member, value);
        EXPECT_EQ(a.get(context), value);
        ++value;
    }
    context.ContextLock.destroy();
}

TEST(DecoderContext, SnapshotCopiesComeFromOneBlock)
{
    DecoderContext context;
    context.ContextLock.create();
    // The writer stores block after block until the reader has seen enough of them change under
    // it. Neither side is bounded by a count, so a busy machine that starves one of them only
    // makes the test slower; a store that never reaches the reader leaves it to the test's
    // timeout.
    constexpr int ChangesToSee = 1000;
    std::atomic<bool> enough{false};
    std::thread writer([&] {
        std::int32_t block[analysis::BinCount];
        for (std::int32_t i = 1; !enough && i < std::numeric_limits<std::int32_t>::max(); ++i) {
            std::fill(std::begin(block), std::end(block), i);
            StoreSpectrumSnapshot(context, block);
            SetDetectionLevel(context, i);
        }
    });
    std::int32_t copy[analysis::BinCount];
    int changes = 0;
    bool torn = false;
    bool levelWentBack = false;
    std::int32_t previousBlock = 0;
    std::int32_t previousLevel = 0;
    while (changes < ChangesToSee && !torn && !levelWentBack) {
        CopySpectrumSnapshot(context, copy);
        torn = std::any_of(std::begin(copy), std::end(copy), [&](std::int32_t m) { return m != copy[0]; });
        changes += copy[0] != previousBlock ? 1 : 0;
        previousBlock = copy[0];
        const std::int32_t level = GetDetectionLevel(context);
        levelWentBack = level < previousLevel; // either the old or a newer value, never a mixture
        previousLevel = level;
    }
    enough = true;
    writer.join();
    EXPECT_FALSE(torn);
    EXPECT_FALSE(levelWentBack);
    EXPECT_EQ(changes, ChangesToSee);
    context.ContextLock.destroy();
}
