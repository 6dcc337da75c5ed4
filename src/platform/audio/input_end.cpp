#include "platform/audio/input_end.h"

#include <utility>

namespace platform {

void InputEndSignal::inputEnded(const InputEnd& end)
{
    {
        std::lock_guard guard(mutex_);
        end_ = end;
    }
    changed_.notify_all();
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
