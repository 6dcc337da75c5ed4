// The side channel of the keys' figures: the worker thread, told of each key it confirms, puts
// the key's figures here just before it posts the key's message, and the decode loop takes
// them, oldest first, as it takes each key's message from the console window. The message
// stays what the window expects (the key and its tick); the figures travel beside it, in the
// same order.
#pragma once

#include "context/decoder_context.h"

#include <deque>
#include <mutex>
#include <optional>

namespace cli {

class KeyFigureQueue final : public KeyObserver {
public:
    // The worker's: holds the lock only to add the figures.
    void keyConfirmed(char key, std::uint32_t arrivalTick, const KeyFigures& figures) override;

    // The figures of the oldest key not yet taken; none when every key's have been.
    std::optional<KeyFigures> take();

private:
    std::mutex mutex_;
    std::deque<KeyFigures> figures_;
};

} // namespace cli
