#include "cli/decoding/key_figure_queue.h"

namespace cli {

void KeyFigureQueue::keyConfirmed(char, std::uint32_t, const KeyFigures& figures)
{
    const std::lock_guard guard(mutex_);
    figures_.push_back(figures);
}

std::optional<KeyFigures> KeyFigureQueue::take()
{
    const std::lock_guard guard(mutex_);
    if (figures_.empty())
        return std::nullopt;
    const KeyFigures oldest = figures_.front();
    figures_.pop_front();
    return oldest;
}

} // namespace cli
