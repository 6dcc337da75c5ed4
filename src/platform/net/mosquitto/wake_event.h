// A wake-up that any thread gives the one waiting in poll() on a connection's socket: an
// eventfd, readable from the first signal() until clear(), so that a signal given before the
// wait begins is not lost.
#pragma once

namespace platform {

class WakeEvent {
public:
    WakeEvent(); // without a descriptor (the process has none left), fd() is -1, which poll() passes over
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    int fd() const { return fd_; }
    void signal(); // any thread
    void clear();  // the waiting thread, once poll() has seen it

private:
    int fd_;
};

} // namespace platform
