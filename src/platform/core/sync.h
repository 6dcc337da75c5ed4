// Locks, events, threads and sleeping: the synchronisation the receiver needs, on the
// standard library.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// A lock that exists only between create() and destroy(), like a critical section that is
// initialised and deleted; entering a lock that does not exist is a caller's error.
class Lock {
public:
    void create();
    void destroy();
    bool exists() const { return mutex_ != nullptr; }
    void enter();
    void leave();

private:
    std::unique_ptr<std::mutex> mutex_;
};

// Holds a Lock for one scope.
class ScopedLock {
public:
    explicit ScopedLock(Lock& lock) : lock_(lock) { lock_.enter(); }
    ~ScopedLock() { lock_.leave(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Lock& lock_;
};

// An auto-reset event: set() releases one wait (or the next one), reset() clears it.
class Event {
public:
    void create();
    void close();
    bool exists() const { return state_ != nullptr; }
    void set();
    void reset();
    // Waits until the event is set or the time is up; returns true when it was set.
    bool wait(std::chrono::milliseconds timeout);

private:
    struct State {
        std::mutex mutex;
        std::condition_variable signalled;
        bool set = false;
    };
    std::unique_ptr<State> state_;
};

using ThreadRoutine = std::uint32_t (*)(void* argument);

// One thread running a routine. start() fails (returns false) when the thread cannot be made.
class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    bool start(ThreadRoutine routine, void* argument);
    bool joinable() const { return thread_.joinable(); }
    void join();

private:
    std::thread thread_;
};

// What gives a Thread its system thread.
class ThreadStarter {
public:
    virtual ~ThreadStarter() = default;
    // Runs routine(argument) on a new thread held by `thread`; false when none can be had.
    virtual bool start(std::thread& thread, ThreadRoutine routine, void* argument) = 0;
};

// The starter in use: the system's threads unless another has been installed; nullptr brings
// the system's back. Installing is done while no thread is being started.
void InstallThreadStarter(ThreadStarter* starter);

void SleepMs(std::uint32_t milliseconds);

} // namespace platform
