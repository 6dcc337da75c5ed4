#include "platform/net/publisher.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace platform {

Publisher::Publisher(BrokerClient& client, PublisherSettings settings, Listener listener)
    : client_(client), settings_(std::move(settings)), listener_(std::move(listener)), queue_(settings_.queueBatches),
      nextAttempt_(Clock::now()), retry_(settings_.firstRetry)
{
    try {
        thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
    } catch (const std::system_error&) {
        // started() says so; the caller decides what a run without publishing is worth.
    }
}

Publisher::~Publisher()
{
    if (thread_.joinable())
        finish(std::chrono::milliseconds(0));
}

void Publisher::publish(std::vector<BrokerMessage> batch)
{
    {
        const std::lock_guard lock(mutex_);
        if (refused_ || stopping_)
            return;
        if (const std::size_t dropped = queue_.add(std::move(batch)); dropped > 0) {
            droppedSinceConnected_ += dropped;
            droppedTotal_ += dropped;
            if (!dropTold_) {
                dropTold_ = true;
                tell({PublisherEvent::Kind::Dropping, {}, 0});
            }
        }
        wakeThread(); // for the batch, and for what was told
    }
}

PublisherSummary Publisher::finish(std::chrono::milliseconds limit, const std::function<bool()>& hurry)
{
    std::unique_lock lock(mutex_);
    if (!settings_.farewell.topic.empty() && !refused_) {
        queue_.addLast({settings_.farewell});
        farewellQueued_ = true;
    }
    stopping_ = true;
    deadline_ = Clock::now() + limit;
    wakeThread();
    const bool hurried = thread_.joinable() && awaitEnd(lock, hurry);
    lock.unlock();
    if (thread_.joinable()) {
        thread_.request_stop(); // an attempt to connect gives up now
        thread_.join();
    }
    lock.lock();
    return summary(hurried);
}

// Until the thread has left its loop or the deadline has come; true when `hurry` said so meanwhile.
bool Publisher::awaitEnd(std::unique_lock<std::mutex>& lock, const std::function<bool()>& hurry)
{
    bool hurried = false;
    while (!threadEnded_ && Clock::now() < deadline_) {
        if (!hurried && hurry && hurry()) {
            hurried = true;
            deadline_ = std::min(deadline_, Clock::now() + settings_.hurriedWait);
            wakeThread();
        }
        const bool asking = hurry && !hurried; // so hurry() is asked at every step
        ended_.wait_until(lock, asking ? std::min(deadline_, Clock::now() + settings_.hurryCheck) : deadline_);
    }
    return hurried;
}

PublisherSummary Publisher::summary(bool hurried) const
{
    PublisherSummary summary;
    summary.dropped = droppedTotal_;
    // The farewell is the last batch, and batches are settled from the front.
    summary.farewellUnsent = farewellQueued_ && !queue_.empty();
    summary.unsent = queue_.batches() - (summary.farewellUnsent ? 1 : 0);
    summary.refused = refused_;
    summary.hurried = hurried;
    summary.delivered = !refused_ && droppedTotal_ == 0 && queue_.empty();
    return summary;
}

bool Publisher::finished() const { return stopping_ && (queue_.empty() || refused_ || Clock::now() >= deadline_); }

void Publisher::run(const std::stop_token& stop)
{
    std::unique_lock lock(mutex_);
    while (!finished()) {
        if (deliver(lock))
            continue; // the lock was let go: what was seen before may have changed
        if (connection_)
            exchange(lock);
        else if (refused_)
            wake_.wait(lock);
        else if (const auto until = stopping_ ? std::min(nextAttempt_, deadline_) : nextAttempt_; Clock::now() < until)
            wake_.wait_until(lock, until);
        else if (Clock::now() >= nextAttempt_)
            connect(lock, stop);
    }
    if (std::unique_ptr<BrokerConnection> ending = std::move(connection_)) {
        const bool allSettled = queue_.empty();
        lock.unlock();
        if (allSettled)
            ending->disconnect();
        ending.reset(); // with batches unsent: dropped without a goodbye, so the will is published
        lock.lock();
    }
    deliver(lock);
    threadEnded_ = true;
    ended_.notify_all();
}

void Publisher::connect(std::unique_lock<std::mutex>& lock, const std::stop_token& stop)
{
    lock.unlock();
    ConnectResult result = client_.connect(settings_.session, settings_.connectLimit, stop);
    lock.lock();
    switch (result.outcome) {
    case ConnectOutcome::Connected:
        connection_ = std::move(result.connection);
        retry_ = settings_.firstRetry;
        if (troubleTold_ || droppedSinceConnected_ > 0)
            tell({PublisherEvent::Kind::Connected, {}, droppedSinceConnected_});
        troubleTold_ = dropTold_ = false;
        droppedSinceConnected_ = 0;
        // Its acknowledgement is not waited for: a connection lost before it comes brings a
        // new greeting with the next one.
        if (!settings_.greeting.topic.empty() && !(greeting_ = connection_->publish(settings_.greeting)))
            lose("the broker closed the connection");
        return;
    case ConnectOutcome::Refused:
        refused_ = true;
        tell({PublisherEvent::Kind::Refused, result.error, 0});
        return;
    case ConnectOutcome::Unreachable:
        if (!troubleTold_) {
            troubleTold_ = true;
            tell({PublisherEvent::Kind::Unreachable, result.error, 0, stopping_});
        }
        nextAttempt_ = Clock::now() + retry_;
        retry_ = std::min(retry_ * 2, settings_.longestRetry);
        return;
    }
}

// Sends what waits, as far as the window allows, then waits a step for the broker, no longer
// than finishing allows. A send is a non-blocking write: holding the lock through it holds up no
// caller for long.
void Publisher::exchange(std::unique_lock<std::mutex>& lock)
{
    const auto send = [this](const BrokerMessage& message) { return connection_->publish(message); };
    while (onTheirWay() < settings_.session.inFlight && queue_.sendNext(send)) {}
    std::vector<int> acknowledged;
    std::string error;
    auto wait = settings_.serviceStep;
    if (stopping_)
        wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()),
                          std::chrono::milliseconds(0), wait);
    servicing_ = true;
    interrupted_ = false;
    lock.unlock();
    const bool alive = connection_->service(wait, acknowledged, error);
    lock.lock();
    servicing_ = false;
    for (const int id : acknowledged)
        acknowledge(id);
    if (!alive)
        lose(error);
}

void Publisher::acknowledge(int id)
{
    if (greeting_ == id)
        greeting_.reset();
    else
        queue_.acknowledge(id);
}

std::size_t Publisher::onTheirWay() const { return queue_.unacknowledged() + (greeting_ ? 1 : 0); }

void Publisher::lose(const std::string& reason)
{
    connection_.reset();
    greeting_.reset();
    queue_.returnUnacknowledged();
    if (!troubleTold_) {
        troubleTold_ = true;
        tell({PublisherEvent::Kind::Lost, reason, 0});
    }
    nextAttempt_ = Clock::now(); // at once, then with growing pauses
}

// Under the lock; the thread hands it to the listener at its next step.
void Publisher::tell(const PublisherEvent& event) { untold_.push_back(event); }

// Under the lock: the thread, whether it waits for the broker or for something to do, looks
// again at once. Out of service() it looks anyway before it waits again; in it, one interruption
// is enough. The connection is only let go under the lock.
void Publisher::wakeThread()
{
    wake_.notify_all();
    if (connection_ && servicing_ && !interrupted_) {
        connection_->interrupt();
        interrupted_ = true;
    }
}

// The thread's: what was told, handed to the listener with the lock released; whether there
// was anything (and so whether the lock was let go).
bool Publisher::deliver(std::unique_lock<std::mutex>& lock)
{
    if (untold_.empty())
        return false;
    std::vector<PublisherEvent> events;
    events.swap(untold_);
    lock.unlock();
    if (listener_)
        for (const PublisherEvent& event : events)
            listener_(event);
    lock.lock();
    return true;
}

} // namespace platform
