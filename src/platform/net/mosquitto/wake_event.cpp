#include "platform/net/mosquitto/wake_event.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

WakeEvent::WakeEvent() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent()
{
    if (fd_ >= 0)
        close(fd_);
}

void WakeEvent::signal()
{
    const std::uint64_t one = 1;
    if (fd_ >= 0 && write(fd_, &one, sizeof one) < 0) {
        // Only a counter at its limit refuses, and it is readable then anyway.
    }
}

void WakeEvent::clear()
{
    std::uint64_t count = 0;
    if (fd_ >= 0 && read(fd_, &count, sizeof count) < 0) {
        // Nothing to read: it was cleared already.
    }
}

} // namespace platform
