#include "platform/audio/input_end.h"

#include <utility>

namespace platform {

void InputEndSignal::inputEnded(const InputEnd& end)
{
    {
        std::lock_guard guard(mutex_);
        end_ = end;
        if (wake_) // under the lock, so that it is never called once wakeOnEnd has taken it away
            wake_();
    }
    changed_.notify_all();
}

void InputEndSignal::wakeOnEnd(std::function<void()> wake)
{
    std::lock_guard guard(mutex_);
    wake_ = std::move(wake);
}

std::optional<InputEnd> InputEndSignal::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(mutex_);
    changed_.wait_for(guard, timeout, [this] { return end_.has_value(); });
    return end_;
}

std::optional<InputEnd> InputEndSignal::peek()
{
    std::lock_guard guard(mutex_);
    return end_;
}

std::optional<InputEnd> InputEndSignal::take()
{
    std::lock_guard guard(mutex_);
    return std::exchange(end_, std::nullopt);
}

} // namespace platform
