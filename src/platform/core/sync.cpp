#include "platform/core/sync.h"

#include <atomic>
#include <system_error>

namespace platform {

void Lock::create() { mutex_ = std::make_unique<std::mutex>(); }
void Lock::destroy() { mutex_.reset(); }
void Lock::enter() { mutex_->lock(); }
void Lock::leave() { mutex_->unlock(); }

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

class SystemThreadStarter final : public ThreadStarter {
public:
    bool start(std::thread& thread, ThreadRoutine routine, void* argument) override
    {
        try {
            thread = std::thread(routine, argument);
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }
};

SystemThreadStarter systemThreadStarter;
std::atomic<ThreadStarter*> installedThreadStarter{&systemThreadStarter};

} // namespace

void InstallThreadStarter(ThreadStarter* starter)
{
    installedThreadStarter.store(starter ? starter : &systemThreadStarter);
}

Thread::~Thread() { join(); }

bool Thread::start(ThreadRoutine routine, void* argument)
{
    return !thread_.joinable() && installedThreadStarter.load()->start(thread_, routine, argument);
}

void Thread::join()
{
    if (thread_.joinable())
        thread_.join();
}

void SleepMs(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace platform
