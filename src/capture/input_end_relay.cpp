#include "capture/input_end_relay.h"

namespace capture {

// Told only while a device of the capture is open, so ContextLock and WakeEvent exist.
void InputEndRelay::inputEnded(const platform::InputEnd& end)
{
    SetInputEnd(context_, !end.failed ? InputEnded : end.live ? LiveInputLost : InputLost);
    context_.WakeEvent.set();
}

} // namespace capture
