// Locks, events and threads of the Windows kernel: critical sections, auto-reset events and
// CreateThread.
#include "platform/core/sync.h"

#include <windows.h>

namespace platform {

struct Lock::State {
    State() { ::InitializeCriticalSection(&section); }
    ~State() { ::DeleteCriticalSection(&section); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    CRITICAL_SECTION section{};
};

Lock::Lock() = default;
Lock::~Lock() = default;
void Lock::create() { state_ = std::make_unique<State>(); }
void Lock::destroy() { state_.reset(); }
void Lock::enter() { ::EnterCriticalSection(&state_->section); }
void Lock::leave() { ::LeaveCriticalSection(&state_->section); }

struct Event::State {
    State() : handle(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~State()
    {
        if (handle)
            ::CloseHandle(handle);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    HANDLE handle;
};

Event::Event() = default;
Event::~Event() = default;
void Event::create() { state_ = std::make_unique<State>(); }
void Event::close() { state_.reset(); }
void Event::set() { ::SetEvent(state_->handle); }
void Event::reset() { ::ResetEvent(state_->handle); }

bool Event::wait(std::chrono::milliseconds timeout)
{
    const auto ms = timeout.count() < 0 ? 0 : static_cast<DWORD>(timeout.count());
    return ::WaitForSingleObject(state_->handle, ms) == WAIT_OBJECT_0;
}

namespace {

class KernelThread final : public RunningThread {
public:
    KernelThread(ThreadRoutine routine, void* argument) : routine_(routine), argument_(argument) {}
    ~KernelThread() override
    {
        if (handle_)
            ::CloseHandle(handle_);
    }
    KernelThread(const KernelThread&) = delete;
    KernelThread& operator=(const KernelThread&) = delete;

    bool start()
    {
        handle_ = ::CreateThread(nullptr, 0, &KernelThread::Run, this, 0, nullptr);
        return handle_ != nullptr;
    }
    void join() override { ::WaitForSingleObject(handle_, INFINITE); }

private:
    static DWORD WINAPI Run(LPVOID self)
    {
        const auto* thread = static_cast<KernelThread*>(self);
        return thread->routine_(thread->argument_);
    }

    ThreadRoutine routine_;
    void* argument_;
    HANDLE handle_ = nullptr;
};

class KernelThreadStarter final : public ThreadStarter {
public:
    std::unique_ptr<RunningThread> start(ThreadRoutine routine, void* argument) override
    {
        auto thread = std::make_unique<KernelThread>(routine, argument);
        if (!thread->start())
            return nullptr;
        return thread;
    }
};

} // namespace

ThreadStarter& SystemThreadStarter()
{
    static KernelThreadStarter starter;
    return starter;
}

void SleepMs(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

} // namespace platform
