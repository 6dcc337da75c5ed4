#include "platform/core/sync.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<ThreadStarter*> installedThreadStarter{nullptr};
}

void InstallThreadStarter(ThreadStarter* starter) { installedThreadStarter.store(starter); }

Thread::~Thread() { join(); }

bool Thread::start(ThreadRoutine routine, void* argument)
{
    if (running_)
        return false;
    ThreadStarter* starter = installedThreadStarter.load();
    running_ = (starter ? *starter : SystemThreadStarter()).start(routine, argument);
    return running_ != nullptr;
}

void Thread::join()
{
    if (!running_)
        return;
    running_->join();
    running_.reset();
}

} // namespace platform
