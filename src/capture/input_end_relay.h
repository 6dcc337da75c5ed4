// The capture's side of an input that ends: an end listener (platform/audio/input_end.h) that a
// program gives its recordings and devices, so that the capture of the context learns of the end
// on the backend's thread. The worker then finishes what was delivered and posts
// InputEndedMessage to the main window after the last block's keys and redraw.
#pragma once

#include "context/decoder_context.h"
#include "platform/audio/input_end.h"

namespace capture {

class InputEndRelay final : public platform::InputEndListener {
public:
    explicit InputEndRelay(DecoderContext& context) : context_(context) {}
    // Notes InputEnded, InputLost or LiveInputLost in the context and wakes the worker.
    void inputEnded(const platform::InputEnd& end) override;

private:
    DecoderContext& context_;
};

} // namespace capture
