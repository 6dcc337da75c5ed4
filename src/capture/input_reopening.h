// Opening a lost live input again (a sound server restarted, a USB card plugged back in): the
// owner of the capture (the program) stops and closes the lost capture, logs its Stop and calls
// lost(); the reopening counts the pause on a thread of its own and then posts ReopenDueMessage
// to the main window, where the owner calls reopen(). The pauses grow from the first, doubling,
// to the longest, and start from the first again once the input is back. Recordings and
// standard input are never reopened: their end is the end.
#pragma once

#include "context/decoder_context.h"
#include "platform/core/sync.h"
#include "platform/window/window.h"

#include <chrono>
#include <cstdint>

namespace capture {

// Posted (wParam 0, lParam 0) when the pause before the next attempt is over.
inline constexpr std::uint32_t ReopenDueMessage = platform::WM_USER + 4;

struct ReopenPauses {
    std::chrono::milliseconds first{1000};
    std::chrono::milliseconds longest{60000};
};

// The pause before attempt `attempt` (from 0): the first doubled that many times, at most the
// longest.
std::chrono::milliseconds ReopenPause(const ReopenPauses& pauses, std::uint32_t attempt);

class InputReopening {
public:
    InputReopening(DecoderContext& context, ReopenPauses pauses);
    ~InputReopening(); // cancel()
    InputReopening(const InputReopening&) = delete;
    InputReopening& operator=(const InputReopening&) = delete;

    // The live input is lost and its capture closed: the first attempt is due after the first
    // pause. false (nothing retried) when the pause's thread cannot be started.
    bool lost();
    // On ReopenDueMessage: while retrying, starts capture on the device again as StartCapture
    // does (without its messages). 1 when capture runs again; 0 when the attempt failed (the
    // next is due after a longer pause) or nothing is being retried (a late message).
    std::int32_t reopen(std::uint32_t deviceId);
    bool retrying() const { return retrying_; }
    // The pause before the next attempt, while retrying.
    std::chrono::milliseconds nextPause() const { return ReopenPause(pauses_, attempts_); }
    // No more attempts: the run ends, or the user stopped it.
    void cancel();

private:
    bool waitForNextAttempt();
    static std::uint32_t PauseMain(void* reopening);

    DecoderContext& context_;
    const ReopenPauses pauses_;
    std::uint32_t attempts_ = 0; // failed since the input was lost
    bool retrying_ = false;
    std::chrono::milliseconds pause_{0}; // the pause being counted
    platform::Event cancelled_;
    platform::Thread pauseThread_;
};

} // namespace capture
