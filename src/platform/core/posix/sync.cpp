// Locks, events and threads on the standard library.
#include "platform/core/sync.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

struct Lock::State {
    std::mutex mutex;
};

Lock::Lock() = default;
Lock::~Lock() = default;
void Lock::create() { state_ = std::make_unique<State>(); }
void Lock::destroy() { state_.reset(); }
void Lock::enter() { state_->mutex.lock(); }
void Lock::leave() { state_->mutex.unlock(); }

struct Event::State {
    std::mutex mutex;
    std::condition_variable signalled;
    bool set = false;
};

Event::Event() = default;
Event::~Event() = default;
void Event::create() { state_ = std::make_unique<State>(); }
void Event::close() { state_.reset(); }

void Event::set()
{
    {
        std::lock_guard guard(state_->mutex);
        state_->set = true;
    }
    state_->signalled.notify_one();
}

void Event::reset()
{
    std::lock_guard guard(state_->mutex);
    state_->set = false;
}

bool Event::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(state_->mutex);
    const bool wasSet = state_->signalled.wait_for(guard, timeout, [this] { return state_->set; });
    state_->set = false;
    return wasSet;
}

namespace {

class StandardThread final : public RunningThread {
public:
    StandardThread(ThreadRoutine routine, void* argument) : thread_(routine, argument) {}
    void join() override { thread_.join(); }

private:
    std::thread thread_;
};

class StandardThreadStarter final : public ThreadStarter {
public:
    std::unique_ptr<RunningThread> start(ThreadRoutine routine, void* argument) override
    {
        try {
            return std::make_unique<StandardThread>(routine, argument);
        } catch (const std::system_error&) {
            return nullptr;
        }
    }
};

} // namespace

ThreadStarter& SystemThreadStarter()
{
    static StandardThreadStarter starter;
    return starter;
}

void SleepMs(std::uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

} // namespace platform
