// A broker client for the publisher's tests: reachable or not, refusing or accepting, holding
// its acknowledgements back or giving them at once, losing a connection on request, or with a
// network where an attempt to connect hangs until its limit or a stop. It keeps every message
// published, in order, with the connection it came on.
#pragma once

#include "platform/net/broker_client.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

class FakeBroker final : public platform::BrokerClient {
public:
    struct Published {
        platform::BrokerMessage message;
        int connection; // 1 for the first connection made
    };

    // What the broker does; changed by the test under lock() and told with changed().
    bool reachable = true;
    bool refusing = false;
    bool holdingAcknowledgements = false;
    bool hanging = false; // an attempt to connect gets no answer: it fails at its limit, or when stopped

    template <typename Change> void change(Change change)
    {
        {
            const std::lock_guard lock(mutex_);
            change(*this);
        }
        changed_.notify_all();
    }

    // The current connection is lost at its next service call.
    void loseConnection()
    {
        change([](FakeBroker& broker) { broker.losing_ = broker.connections_; });
    }

    bool waitUntil(const std::function<bool(const FakeBroker&)>& condition,
                   std::chrono::seconds limit = std::chrono::seconds(20))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return condition(*this); });
    }

    // Read under waitUntil's condition or after the publisher has finished.
    const std::vector<Published>& published() const { return published_; }
    int attempts() const { return attempts_; }
    int connections() const { return connections_; }
    int goodbyes() const { return goodbyes_; }
    int services() const { return services_; } // calls of service() on any connection
    int interruptions() const { return interruptions_; }
    int abandoned() const { return abandoned_; } // connections dropped without a goodbye
    std::size_t unacknowledged() const { return pending_.size(); }
    std::size_t mostUnacknowledged() const { return mostPending_; }

    platform::ConnectResult connect(const platform::BrokerSession&, std::chrono::milliseconds limit,
                                    std::stop_token stop) override
    {
        std::unique_lock lock(mutex_);
        ++attempts_;
        changed_.notify_all();
        platform::ConnectResult result;
        if (changed_.wait_for(lock, stop, limit, [this] { return !hanging; }); hanging) {
            result.error = "no answer from the fake network";
            return result;
        }
        if (!reachable) {
            result.error = "connection refused by the fake network";
            return result;
        }
        if (refusing) {
            result.outcome = platform::ConnectOutcome::Refused;
            result.error = "not authorised";
            return result;
        }
        result.outcome = platform::ConnectOutcome::Connected;
        result.connection = std::make_unique<Connection>(*this, ++connections_);
        pending_.clear();
        return result;
    }

private:
    class Connection final : public platform::BrokerConnection {
    public:
        Connection(FakeBroker& broker, int number) : broker_(broker), number_(number) {}
        ~Connection() override
        {
            const std::lock_guard lock(broker_.mutex_);
            if (!saidGoodbye_)
                ++broker_.abandoned_;
            broker_.changed_.notify_all();
        }

        std::optional<int> publish(const platform::BrokerMessage& message) override
        {
            const std::lock_guard lock(broker_.mutex_);
            if (broker_.losing_ == number_)
                return std::nullopt;
            broker_.published_.push_back({message, number_});
            broker_.pending_.push_back(++nextId_);
            broker_.mostPending_ = std::max(broker_.mostPending_, broker_.pending_.size());
            broker_.changed_.notify_all();
            return nextId_;
        }

        bool service(std::chrono::milliseconds wait, std::vector<int>& acknowledged, std::string& error) override
        {
            std::unique_lock lock(broker_.mutex_);
            ++broker_.services_;
            broker_.changed_.notify_all();
            // As a socket would: acknowledgements to take end the wait too.
            broker_.changed_.wait_for(lock, wait, [&] {
                return broker_.losing_ == number_ || interrupted_
                    || (!broker_.holdingAcknowledgements && !broker_.pending_.empty());
            });
            interrupted_ = false;
            if (broker_.losing_ == number_) {
                error = "the fake broker went away";
                return false;
            }
            if (!broker_.holdingAcknowledgements) {
                acknowledged.insert(acknowledged.end(), broker_.pending_.begin(), broker_.pending_.end());
                broker_.pending_.clear();
            }
            return true;
        }

        void interrupt() override
        {
            {
                const std::lock_guard lock(broker_.mutex_);
                interrupted_ = true;
                ++broker_.interruptions_;
            }
            broker_.changed_.notify_all();
        }

        void disconnect() override
        {
            const std::lock_guard lock(broker_.mutex_);
            saidGoodbye_ = true;
            ++broker_.goodbyes_;
        }

    private:
        FakeBroker& broker_;
        int number_;
        int nextId_ = 0;
        bool saidGoodbye_ = false;
        bool interrupted_ = false; // since the last service()
    };

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<Published> published_;
    std::vector<int> pending_; // ids published on the current connection and not yet acknowledged
    std::size_t mostPending_ = 0;
    int attempts_ = 0;
    int connections_ = 0;
    int losing_ = 0; // the connection to lose
    int goodbyes_ = 0;
    int abandoned_ = 0;
    int services_ = 0;
    int interruptions_ = 0;
};
