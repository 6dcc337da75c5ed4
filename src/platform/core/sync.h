// Locks, events, threads and sleeping: the synchronisation the receiver needs. The standard
// library serves them on Linux, critical sections, events and threads of the Windows kernel on
// Windows (core/posix/sync.cpp and core/win32/sync.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace platform {

// A lock that exists only between create() and destroy(), like a critical section that is
// initialised and deleted; entering a lock that does not exist is a caller's error.
class Lock {
public:
    Lock();
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void create();
    void destroy();
    bool exists() const { return state_ != nullptr; }
    void enter();
    void leave();

private:
    struct State;
    std::unique_ptr<State> state_;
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
    Event();
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void create();
    void close();
    bool exists() const { return state_ != nullptr; }
    void set();
    void reset();
    // Waits until the event is set or the time is up; returns true when it was set.
    bool wait(std::chrono::milliseconds timeout);

private:
    struct State;
    std::unique_ptr<State> state_;
};

using ThreadRoutine = std::uint32_t (*)(void* argument);

// A thread that a ThreadStarter has started, until it is joined.
class RunningThread {
public:
    virtual ~RunningThread() = default;
    // Waits until the routine has returned.
    virtual void join() = 0;
};

// One thread running a routine. start() fails (returns false) when the thread cannot be made.
class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    bool start(ThreadRoutine routine, void* argument);
    bool joinable() const { return running_ != nullptr; }
    void join();

private:
    std::unique_ptr<RunningThread> running_;
};

// What gives a Thread its system thread.
class ThreadStarter {
public:
    virtual ~ThreadStarter() = default;
    // Runs routine(argument) on a new thread; nullptr when none can be had.
    virtual std::unique_ptr<RunningThread> start(ThreadRoutine routine, void* argument) = 0;
};

// The starter in use: the system's threads unless another has been installed; nullptr brings
// the system's back. Installing is done while no thread is being started.
void InstallThreadStarter(ThreadStarter* starter);
// The system's own starter.
ThreadStarter& SystemThreadStarter();

void SleepMs(std::uint32_t milliseconds);

} // namespace platform
