// How a source of finite length (a recording, a stream, a raw file played through ALSA) tells
// the program that owns it that its input is over, so a decoder of recordings can finish; and how
// a live device tells that it has been lost, so that its owner can open it again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

struct InputEnd {
    bool failed = false; // the input could not be read to its end
    std::string message; // what went wrong, naming the input; empty when it simply ended
    bool live = false;   // failed: a live device, which its owner may open again
};

class InputEndListener {
public:
    virtual ~InputEndListener() = default;
    // Called once per opened device, on the backend's own thread, after the last block has
    // been delivered (see the backends for when exactly).
    virtual void inputEnded(const InputEnd& end) = 0;
};

// A listener that other threads can wait on, or be woken by.
class InputEndSignal final : public InputEndListener {
public:
    void inputEnded(const InputEnd& end) override;
    // From now on each end also calls `wake` (on the backend's thread, with the end already
    // noted), so that a thread waiting for something else learns of it at once; an empty
    // function calls nothing again. An end that came before is not told through it; `wake` is
    // called with this signal locked, so it must not call back into it.
    void wakeOnEnd(std::function<void()> wake);
    // The end, once it has come within the time given; nothing before.
    std::optional<InputEnd> wait(std::chrono::milliseconds timeout);
    std::optional<InputEnd> peek();
    // The end, once it has come, which is then forgotten: the next device opened tells its own.
    std::optional<InputEnd> take();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<InputEnd> end_;
    std::function<void()> wake_;
};

} // namespace platform
