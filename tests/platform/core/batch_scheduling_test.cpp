// A recording decoded as fast as it goes runs as a batch job: the thread that asks and the
// threads it starts meanwhile, and no longer once it is over.
#include "platform/core/console.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#ifndef _WIN32
#include <pthread.h>
#include <sched.h>

namespace {

int PolicyOfThisThread()
{
    int policy = -1;
    sched_param parameters{};
    pthread_getschedparam(pthread_self(), &policy, &parameters);
    return policy;
}

} // namespace

TEST(BatchScheduling, CoversTheThreadsStartedMeanwhileAndEndsWithTheRun)
{
    ASSERT_EQ(PolicyOfThisThread(), SCHED_OTHER);
    std::optional<platform::BatchScheduling> batch(std::in_place);
    EXPECT_EQ(PolicyOfThisThread(), SCHED_BATCH);
    int started = -1;
    std::thread([&started] { started = PolicyOfThisThread(); }).join();
    EXPECT_EQ(started, SCHED_BATCH);
    batch.reset();
    EXPECT_EQ(PolicyOfThisThread(), SCHED_OTHER);
}
#endif
