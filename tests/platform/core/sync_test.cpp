#include "platform/core/sync.h"

#include "support/refused_threads.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace std::chrono_literals;

TEST(Event, IsAutoReset)
{
    platform::Event event;
    event.create();
    EXPECT_FALSE(event.wait(0ms));
    event.set();
    event.set(); // signals while nobody waits count as one
    EXPECT_TRUE(event.wait(0ms));
    EXPECT_FALSE(event.wait(1ms));
    event.set();
    event.reset();
    EXPECT_FALSE(event.wait(0ms));
    event.close();
    EXPECT_FALSE(event.exists());
}

TEST(Event, WakesAWaiterOnAnotherThread)
{
    platform::Event event;
    event.create();
    std::atomic<bool> woke{false};
    std::thread waiter([&] { woke = event.wait(10s); });
    event.set();
    waiter.join();
    EXPECT_TRUE(woke);
    event.close();
}

TEST(Thread, RunsItsRoutineAndCanBeMadeToFail)
{
    static std::atomic<int> runs;
    runs = 0; // a static for the capture-less routine; counted afresh on every repetition
    const auto routine = [](void* argument) -> std::uint32_t {
        runs += *static_cast<int*>(argument);
        return 0;
    };
    int step = 3;
    {
        platform::Thread thread;
        ASSERT_TRUE(thread.start(routine, &step));
        thread.join();
        EXPECT_FALSE(thread.joinable());
    }
    EXPECT_EQ(runs, 3);

    FailThreadStarts(true);
    platform::Thread refused;
    EXPECT_FALSE(refused.start(routine, &step));
    FailThreadStarts(false);
    EXPECT_EQ(runs, 3);
}

TEST(Lock, ExistsOnlyBetweenCreateAndDestroy)
{
    platform::Lock lock;
    EXPECT_FALSE(lock.exists());
    lock.create();
    {
        platform::ScopedLock guard(lock);
        EXPECT_TRUE(lock.exists());
    }
    lock.destroy();
    EXPECT_FALSE(lock.exists());
}
