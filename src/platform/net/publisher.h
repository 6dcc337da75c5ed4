// Publishes batches of messages through a broker client on a thread of its own, so that the
// network never holds up the caller. Batches wait in a bounded queue while the broker cannot be
// reached (the oldest dropped first) and are sent when it can, no more messages on their way at
// once than the session's window; connecting is tried again after a pause that doubles up to a
// longest one. Every message is published at least once: one that the broker had not
// acknowledged when the connection was lost is sent again. Finishing ends by its limit whatever
// the network does: an attempt to connect still under way is given up.
#pragma once

#include "platform/net/broker_client.h"
#include "platform/net/publish_queue.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace platform {

struct PublisherSettings {
    BrokerSession session;           // its inFlight is the window, which the greeting counts in too
    BrokerMessage greeting;          // published first on every connection (none when its topic is empty)
    BrokerMessage farewell;          // published last, when the publisher finishes
    std::size_t queueBatches = 1000; // batches that wait to be sent, at most (not those on their way)
    std::chrono::milliseconds connectLimit{5000};
    std::chrono::milliseconds firstRetry{250};
    std::chrono::milliseconds longestRetry{8000};
    // How long the connected thread waits for the broker at a time; a batch queued, finishing
    // and hurrying wake it at once.
    std::chrono::milliseconds serviceStep{1000};
    std::chrono::milliseconds hurryCheck{50};   // how often finishing asks whether it is hurried
    std::chrono::milliseconds hurriedWait{500}; // how long finishing goes on once it is hurried
};

// What the publisher tells as it happens: always from its own thread, in order, and with no
// lock held, so that a listener may call back into the publisher and a slow one holds up no
// caller of publish().
struct PublisherEvent {
    enum class Kind {
        Connected,   // after an Unreachable or Lost, or with batches dropped meanwhile
        Unreachable, // the first failed attempt since the publisher started or was last connected
        Lost,        // the connection has gone
        Refused,     // the broker refused the session: nothing more is tried
        Dropping,    // the queue is full: the first batch dropped since the last connection
    };
    Kind kind;
    std::string reason;      // Unreachable, Lost, Refused: the client's words
    std::size_t dropped = 0; // Connected: batches dropped while it could not publish
    bool ending = false;     // Unreachable: the attempt was made while publishing finished
};

struct PublisherSummary {
    bool delivered = false;  // every batch handed over, and the farewell, was acknowledged
    std::size_t dropped = 0; // batches dropped from the full queue
    std::size_t unsent =
        0; // batches not acknowledged by the end (waiting or on their way), the farewell not among them
    bool farewellUnsent = false; // the farewell was not acknowledged either
    bool refused = false;
    bool hurried = false; // the wait was hurried
};

class Publisher {
public:
    using Listener = std::function<void(const PublisherEvent&)>;

    // Starts the thread; `client` and `listener` must outlive the publisher. The listener is
    // called on that thread only.
    Publisher(BrokerClient& client, PublisherSettings settings, Listener listener);
    ~Publisher(); // finishes at once when finish() has not been called
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    bool started() const { return thread_.joinable(); }

    // Any thread: queues a batch and returns at once.
    void publish(std::vector<BrokerMessage> batch);

    // Queues the farewell and waits at most `limit` for every batch to be acknowledged — and,
    // once `hurry` (asked as it waits) says so, at most settings.hurriedWait more. Then it says
    // goodbye to the broker (or, with batches still unsent, drops the connection so that the
    // broker publishes the will) and stops the thread, which gives up an attempt to connect at
    // once. Called once.
    PublisherSummary finish(std::chrono::milliseconds limit, const std::function<bool()>& hurry = {});

private:
    using Clock = std::chrono::steady_clock;

    void run(const std::stop_token& stop);
    void connect(std::unique_lock<std::mutex>& lock, const std::stop_token& stop);
    void exchange(std::unique_lock<std::mutex>& lock);
    void acknowledge(int id);
    std::size_t onTheirWay() const;
    void lose(const std::string& reason);
    bool finished() const;
    bool awaitEnd(std::unique_lock<std::mutex>& lock, const std::function<bool()>& hurry);
    PublisherSummary summary(bool hurried) const;
    void tell(const PublisherEvent& event);
    void wakeThread();
    bool deliver(std::unique_lock<std::mutex>& lock);

    BrokerClient& client_;
    const PublisherSettings settings_;
    Listener listener_;

    std::mutex mutex_;
    std::condition_variable wake_;  // the thread's
    std::condition_variable ended_; // finish()'s, told when the thread has left its loop
    PublishQueue queue_;
    std::vector<PublisherEvent> untold_;           // told, not yet handed to the listener
    std::unique_ptr<BrokerConnection> connection_; // the thread's own
    std::optional<int> greeting_;                  // the greeting's acknowledgement id while it is on its way
    bool servicing_ = false;                       // the thread is in connection_->service(), the lock let go
    bool interrupted_ = false;                     // and has been interrupted since it went in
    bool stopping_ = false;
    bool farewellQueued_ = false;
    bool threadEnded_ = false;
    Clock::time_point deadline_;
    Clock::time_point nextAttempt_;
    std::chrono::milliseconds retry_;
    bool troubleTold_ = false; // an Unreachable or Lost has been told since the last connection
    bool dropTold_ = false;
    bool refused_ = false;
    std::size_t droppedSinceConnected_ = 0;
    std::size_t droppedTotal_ = 0;
    std::jthread thread_;
};

} // namespace platform
