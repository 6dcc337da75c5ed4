// The alarm hook (--on-alarm PROGRAM): a program run for every event of the watch, with the
// event in its environment. It runs beside decoding, never in its way: an event is copied into
// a queue and the listener returns at once; one thread of the hook's own runs the program for
// each event in turn, one at a time, each killed once its time limit has passed. At most a
// queue's worth of events wait; those that find it full are dropped, and each run of drops is
// told once, with its count, where it happened in the order of events. When the hook is
// destroyed (the run's end) it still runs the program for every event that waits, each bounded
// by the time limit as before, so that a run's last alarm reaches it; then the thread ends.
//
// The program's environment is ours with these variables (UTF-8):
//   KORVALE_EVENT      alarm, clear, silent or heard
//   KORVALE_PARAMETER  the parameter's name            (alarm and clear)
//   KORVALE_VALUE      the value seen, at full precision (alarm and clear)
//   KORVALE_UNIT       the parameter's unit            (alarm and clear, when it has one)
//   KORVALE_LIMIT      the healthy range: <60, >-110, =4..6 (alarm and clear)
//   KORVALE_UTC        the event's time, ISO 8601 with milliseconds
//   KORVALE_FRAME      the frame that raised it        (all but silent)
//   KORVALE_STATION    the station's label, when the receiver has one
// A variable that does not apply to the event is left out, ours of that name too.
//
// What goes wrong (a program that fails, hangs or cannot be started, events dropped) is told
// through a notice, a line's text without the program's name, from the hook's thread.
#pragma once

#include "platform/process/program_run.h"
#include "watch/watch_event.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cli {

// The variables the hook's program gets for an event; those that do not apply have empty values.
std::vector<platform::ProgramVariable> AlarmHookVariables(const watch::Event& event, const std::string& station);

class AlarmHook final : public watch::EventListener {
public:
    using Notice = std::function<void(const std::string& text)>;

    static constexpr std::chrono::milliseconds DefaultTimeout{30000};
    static constexpr std::size_t DefaultQueueEvents = 100;

    // Starts the hook's thread; started() says whether it could be. `program` is a path that
    // platform::ExecutableFileError has accepted; `station` is the station's label, or empty.
    AlarmHook(std::string program, std::string station, Notice notice,
              std::chrono::milliseconds timeout = DefaultTimeout, std::size_t queueEvents = DefaultQueueEvents);
    // Runs the program for the events that wait, then ends the thread.
    ~AlarmHook() override;
    AlarmHook(const AlarmHook&) = delete;
    AlarmHook& operator=(const AlarmHook&) = delete;

    bool started() const { return thread_.joinable(); }

    // The watch's thread: queues a copy of the event (or counts it dropped) and returns.
    void onWatchEvent(const watch::Event& event) override;
    // The same for the event of a station of a run of several, which the program is told.
    void takeStationEvent(const watch::Event& event, const std::string& station);

private:
    struct Waiting {
        watch::Event event;
        std::string station;
        std::size_t droppedBefore = 0; // events dropped since the one before it was queued
    };

    void run();
    void runProgram(const watch::Event& event, const std::string& station);
    void tellDropped(std::size_t dropped);

    const std::string program_;
    const std::string station_;
    const Notice notice_;
    const std::chrono::milliseconds timeout_;
    const std::size_t queueEvents_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Waiting> waiting_;
    std::size_t droppedUntold_ = 0;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace cli
