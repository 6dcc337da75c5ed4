#include "platform/net/publisher.h"

#include <algorithm>
#include <system_error>

namespace platform {

Publisher::Publisher(BrokerClient& client, PublisherSettings settings, Listener listener)
    : client_(client), settings_(std::move(settings)), listener_(std::move(listener)), queue_(settings_.queueBatches),
      nextAttempt_(Clock::now()), retry_(settings_.firstRetry)
{
    try {
        thread_ = std::thread([this] { run(); });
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
    }
    wake_.notify_one();
}

PublisherSummary Publisher::finish(std::chrono::milliseconds limit)
{
    {
        const std::lock_guard lock(mutex_);
        if (!settings_.farewell.topic.empty() && !refused_) {
            queue_.addLast({settings_.farewell});
            farewellQueued_ = true;
        }
        stopping_ = true;
        deadline_ = Clock::now() + limit;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    const std::lock_guard lock(mutex_);
    return summary();
}

PublisherSummary Publisher::summary() const
{
    PublisherSummary summary;
    summary.dropped = droppedTotal_;
    // The farewell is the last batch, and batches are settled from the front.
    summary.farewellUnsent = farewellQueued_ && !queue_.empty();
    summary.unsent = queue_.batches() - (summary.farewellUnsent ? 1 : 0);
    summary.refused = refused_;
    summary.delivered = !refused_ && droppedTotal_ == 0 && queue_.empty();
    return summary;
}

bool Publisher::finished() const { return stopping_ && (queue_.empty() || refused_ || Clock::now() >= deadline_); }

void Publisher::run()
{
    std::unique_lock lock(mutex_);
    while (!finished()) {
        if (connection_)
            exchange(lock);
        else if (refused_)
            wake_.wait(lock);
        else if (const auto until = stopping_ ? std::min(nextAttempt_, deadline_) : nextAttempt_; Clock::now() < until)
            wake_.wait_until(lock, until);
        else if (Clock::now() >= nextAttempt_)
            connect(lock);
    }
    if (!connection_)
        return;
    const bool allSettled = queue_.empty();
    lock.unlock();
    if (allSettled)
        connection_->disconnect();
    connection_.reset(); // with batches unsent: dropped without a goodbye, so the will is published
}

void Publisher::connect(std::unique_lock<std::mutex>& lock)
{
    auto limit = settings_.connectLimit;
    if (stopping_)
        limit = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()),
                           std::chrono::milliseconds(1), limit);
    lock.unlock();
    ConnectResult result = client_.connect(settings_.session, limit);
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
            tell({PublisherEvent::Kind::Unreachable, result.error, 0});
        }
        nextAttempt_ = Clock::now() + retry_;
        retry_ = std::min(retry_ * 2, settings_.longestRetry);
        return;
    }
}

// Sends what waits, as far as the window allows, then waits a step for the broker. A send is a
// non-blocking write: holding the lock through it holds up no caller for long.
void Publisher::exchange(std::unique_lock<std::mutex>& lock)
{
    const auto send = [this](const BrokerMessage& message) { return connection_->publish(message); };
    while (onTheirWay() < settings_.session.inFlight && queue_.sendNext(send)) {
    }
    std::vector<int> acknowledged;
    std::string error;
    lock.unlock();
    const bool alive = connection_->service(settings_.serviceStep, acknowledged, error);
    lock.lock();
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

void Publisher::tell(const PublisherEvent& event)
{
    if (listener_)
        listener_(event);
}

} // namespace platform
