#include "capture/input_reopening.h"

#include "capture/capture_control.h"

#include <algorithm>

namespace capture {

std::chrono::milliseconds ReopenPause(const ReopenPauses& pauses, std::uint32_t attempt)
{
    std::chrono::milliseconds pause = pauses.first;
    for (std::uint32_t doubled = 0; doubled < attempt && pause < pauses.longest; ++doubled)
        pause *= 2;
    return std::min(pause, pauses.longest);
}

InputReopening::InputReopening(DecoderContext& context, ReopenPauses pauses) : context_(context), pauses_(pauses)
{
    cancelled_.create();
}

InputReopening::~InputReopening()
{
    cancel();
    cancelled_.close();
}

bool InputReopening::lost()
{
    cancel();
    attempts_ = 0;
    retrying_ = waitForNextAttempt();
    return retrying_;
}

std::int32_t InputReopening::reopen(std::uint32_t deviceId)
{
    if (!retrying_)
        return 0;
    pauseThread_.join(); // it has posted the message and ended
    if (BeginCapture(context_, deviceId) == CaptureStart::Started) {
        retrying_ = false;
        attempts_ = 0;
        return 1;
    }
    ++attempts_;
    retrying_ = waitForNextAttempt();
    return 0;
}

void InputReopening::cancel()
{
    retrying_ = false;
    cancelled_.set();
    pauseThread_.join();
    cancelled_.reset();
}

bool InputReopening::waitForNextAttempt()
{
    pause_ = nextPause();
    return pauseThread_.start(PauseMain, this);
}

std::uint32_t InputReopening::PauseMain(void* argument)
{
    auto& reopening = *static_cast<InputReopening*>(argument);
    if (!reopening.cancelled_.wait(reopening.pause_))
        platform::PostMessage(reopening.context_.MainWindowHandle, ReopenDueMessage, 0, 0);
    return 0;
}

} // namespace capture
