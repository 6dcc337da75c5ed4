#include "platform/net/publisher.h"

#include "fake_broker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::BrokerMessage;
using platform::Publisher;
using platform::PublisherEvent;
using Kind = PublisherEvent::Kind;

constexpr auto Plenty = std::chrono::seconds(20);

platform::PublisherSettings Settings(std::size_t queueBatches = 100)
{
    platform::PublisherSettings settings;
    settings.greeting = {"status", "online", true};
    settings.farewell = {"status", "offline", true};
    settings.queueBatches = queueBatches;
    settings.session.inFlight = 4;
    settings.firstRetry = std::chrono::milliseconds(1);
    settings.longestRetry = std::chrono::milliseconds(4);
    settings.serviceStep = std::chrono::milliseconds(5);
    return settings;
}

std::vector<BrokerMessage> Frame(int number)
{
    return {{"frame", std::to_string(number), false}, {"value", std::to_string(number), true}};
}

class Events {
public:
    Publisher::Listener listener()
    {
        return [this](const PublisherEvent& event) {
            const std::lock_guard lock(mutex_);
            events_.push_back(event);
        };
    }
    std::vector<PublisherEvent> all()
    {
        const std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<Kind> kinds()
    {
        std::vector<Kind> kinds;
        for (const PublisherEvent& event : all())
            kinds.push_back(event.kind);
        return kinds;
    }

private:
    std::mutex mutex_;
    std::vector<PublisherEvent> events_;
};

// The payloads published on a topic, in order.
std::vector<std::string> Payloads(const FakeBroker& broker, const std::string& topic)
{
    std::vector<std::string> payloads;
    for (const FakeBroker::Published& published : broker.published())
        if (published.message.topic == topic)
            payloads.push_back(published.message.payload);
    return payloads;
}

std::vector<std::string> Numbers(int from, int to)
{
    std::vector<std::string> numbers;
    for (int i = from; i <= to; ++i)
        numbers.push_back(std::to_string(i));
    return numbers;
}

TEST(Publisher, PublishesEveryBatchInOrderAfterTheGreetingAndSaysGoodbyeAfterTheFarewell)
{
    FakeBroker broker;
    Events events;
    Publisher publisher(broker, Settings(), events.listener());
    ASSERT_TRUE(publisher.started());
    for (int i = 1; i <= 30; ++i)
        publisher.publish(Frame(i));
    const platform::PublisherSummary summary = publisher.finish(Plenty);
    EXPECT_TRUE(summary.delivered);
    EXPECT_EQ(summary.unsent, 0u);
    EXPECT_EQ(Payloads(broker, "frame"), Numbers(1, 30));
    ASSERT_GE(broker.published().size(), 2u);
    EXPECT_EQ(broker.published().front().message.payload, "online");
    EXPECT_EQ(broker.published().back().message.payload, "offline");
    EXPECT_EQ(broker.connections(), 1);
    EXPECT_EQ(broker.goodbyes(), 1);
    EXPECT_EQ(broker.abandoned(), 0);
    EXPECT_TRUE(events.all().empty()) << "a run without trouble has nothing to tell";
    EXPECT_LE(broker.mostUnacknowledged(), 4u) << "no more than the window on their way, the greeting among them";
}

// The connected thread waits for the broker a long step at a time: a batch queued meanwhile
// wakes it, and so does finishing, so that neither waits for the step to run out.
TEST(Publisher, ABatchAndFinishingWakeTheThreadWaitingForTheBroker)
{
    FakeBroker broker;
    Events events;
    platform::PublisherSettings settings = Settings();
    settings.serviceStep = std::chrono::hours(1);
    Publisher publisher(broker, settings, events.listener());
    const bool waiting = broker.waitUntil(
        [](const FakeBroker& b) { return b.published().size() == 1 && b.unacknowledged() == 0 && b.services() >= 2; });
    publisher.publish(Frame(1));
    const bool sent = broker.waitUntil([](const FakeBroker& b) { return b.published().size() == 3; });
    if (!waiting || !sent)
        broker.loseConnection(); // ends the step, so that the publisher can finish
    EXPECT_TRUE(waiting) << "the greeting is acknowledged and the thread waits for the broker again";
    EXPECT_TRUE(sent) << "the batch went out while the thread waited";
    const auto started = std::chrono::steady_clock::now();
    const platform::PublisherSummary summary = publisher.finish(Plenty);
    EXPECT_LT(std::chrono::steady_clock::now() - started, Plenty);
    EXPECT_TRUE(summary.delivered);
    EXPECT_EQ(Payloads(broker, "status"), (std::vector<std::string>{"online", "offline"}));
    EXPECT_EQ(Payloads(broker, "frame"), (std::vector<std::string>{"1"}));
}

TEST(Publisher, BatchesWaitWhileTheBrokerCannotBeReachedAndGoOutInOrderWhenItCan)
{
    FakeBroker broker;
    broker.reachable = false;
    Events events;
    Publisher publisher(broker, Settings(), events.listener());
    for (int i = 1; i <= 5; ++i)
        publisher.publish(Frame(i));
    ASSERT_TRUE(broker.waitUntil([](const FakeBroker& b) { return b.attempts() >= 3; })) << "tries again";
    EXPECT_EQ(events.kinds(), std::vector<Kind>{Kind::Unreachable}) << "told once, not at every try";
    EXPECT_EQ(events.all().front().reason, "connection refused by the fake network");
    broker.change([](FakeBroker& b) { b.reachable = true; });
    for (int i = 6; i <= 8; ++i)
        publisher.publish(Frame(i));
    EXPECT_TRUE(publisher.finish(Plenty).delivered);
    EXPECT_EQ(Payloads(broker, "frame"), Numbers(1, 8));
    EXPECT_EQ(events.kinds(), (std::vector<Kind>{Kind::Unreachable, Kind::Connected}));
}

TEST(Publisher, ALostConnectionSendsAgainWhatWasNotAcknowledgedAndKeepsTheOrder)
{
    FakeBroker broker;
    broker.holdingAcknowledgements = true;
    Events events;
    platform::PublisherSettings settings = Settings();
    settings.session.inFlight = 5;
    Publisher publisher(broker, settings, events.listener());
    publisher.publish(Frame(1));
    publisher.publish(Frame(2));
    ASSERT_TRUE(broker.waitUntil([](const FakeBroker& b) { return b.unacknowledged() == 5; }))
        << "the greeting and, to the window, both frames";
    broker.loseConnection();
    ASSERT_TRUE(broker.waitUntil([](const FakeBroker& b) { return b.connections() == 2; }));
    broker.change([](FakeBroker& b) { b.holdingAcknowledgements = false; });
    publisher.publish(Frame(3));
    EXPECT_TRUE(publisher.finish(Plenty).delivered);
    EXPECT_EQ(events.kinds(), (std::vector<Kind>{Kind::Lost, Kind::Connected}));
    std::vector<std::string> second;
    for (const FakeBroker::Published& published : broker.published())
        if (published.connection == 2 && published.message.topic == "frame")
            second.push_back(published.message.payload);
    EXPECT_EQ(second, (std::vector<std::string>{"1", "2", "3"})) << "nothing was acknowledged before the loss";
    EXPECT_EQ(broker.published()[0].message.payload, "online");
    EXPECT_EQ(broker.abandoned(), 1) << "the lost connection";
}

TEST(Publisher, AFullQueueDropsTheOldestBatchesAndTellsTheFirstDropAndTheCountWhenConnected)
{
    FakeBroker broker;
    broker.reachable = false;
    Events events;
    Publisher publisher(broker, Settings(3), events.listener());
    ASSERT_TRUE(broker.waitUntil([](const FakeBroker& b) { return b.attempts() >= 1; }));
    for (int i = 1; i <= 7; ++i)
        publisher.publish(Frame(i));
    broker.change([](FakeBroker& b) { b.reachable = true; });
    ASSERT_TRUE(broker.waitUntil([](const FakeBroker& b) { return b.connections() == 1; }));
    const platform::PublisherSummary summary = publisher.finish(Plenty);
    EXPECT_EQ(Payloads(broker, "frame"), Numbers(5, 7));
    EXPECT_EQ(broker.published().back().message.payload, "offline") << "the farewell drops no batch";
    EXPECT_FALSE(summary.delivered) << "four batches never went out";
    EXPECT_EQ(summary.dropped, 4u);
    // The first failed try and the first drop are told in whichever order they happen.
    std::vector<Kind> kinds = events.kinds();
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds.back(), Kind::Connected);
    EXPECT_EQ(events.all().back().dropped, 4u);
    kinds.pop_back();
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Unreachable, Kind::Dropping}));
}

// The listener is called without the publisher's lock: it may publish from within its call,
// and while it takes its time nobody who publishes waits for it.
TEST(Publisher, AListenerMayCallBackAndASlowOneHoldsUpNoPublish)
{
    FakeBroker broker;
    broker.reachable = false;
    std::atomic<Publisher*> self{nullptr};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> calledBack{false};
    Publisher publisher(broker, Settings(), [&](const PublisherEvent& event) {
        if (event.kind != Kind::Unreachable)
            return;
        while (self.load() == nullptr) {}
        self.load()->publish(Frame(99)); // a listener that publishes
        calledBack = true;
        released.wait(); // and then takes its time
    });
    self = &publisher;
    ASSERT_TRUE(broker.waitUntil([&](const FakeBroker&) { return calledBack.load(); }))
        << "the listener's call came back";
    std::future<void> published = std::async(std::launch::async, [&] { publisher.publish(Frame(1)); });
    EXPECT_EQ(published.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "publish() waited for the listener";
    release.set_value();
    published.wait();
    broker.change([](FakeBroker& b) { b.reachable = true; });
    EXPECT_TRUE(publisher.finish(Plenty).delivered);
    EXPECT_EQ(Payloads(broker, "frame"), (std::vector<std::string>{"99", "1"}));
}

// The listener is called with the lock let go: a finish() that comes meanwhile is not missed by
// a thread that then has nothing more to do. Here the listener returns only once finish() has
// woken the thread and begun to wait for it (it asks `hurry` from then on).
TEST(Publisher, AFinishDuringTheListenersCallIsNotMissed)
{
    FakeBroker broker;
    broker.refusing = true;
    std::atomic<bool> finishing{false};
    Publisher publisher(broker, Settings(), [&](const PublisherEvent&) {
        while (!finishing.load())
            std::this_thread::yield();
    });
    ASSERT_TRUE(broker.waitUntil([](const FakeBroker& b) { return b.attempts() == 1; }));
    const platform::PublisherSummary summary = publisher.finish(Plenty, [&] {
        finishing = true;
        return false;
    });
    EXPECT_TRUE(summary.refused);
}

TEST(Publisher, ARefusedSessionIsToldOnceAndNotTriedAgain)
{
    FakeBroker broker;
    broker.refusing = true;
    Events events;
    Publisher publisher(broker, Settings(), events.listener());
    publisher.publish(Frame(1));
    ASSERT_TRUE(broker.waitUntil([](const FakeBroker& b) { return b.attempts() == 1; }));
    publisher.publish(Frame(2));
    const platform::PublisherSummary summary = publisher.finish(Plenty);
    EXPECT_TRUE(summary.refused);
    EXPECT_FALSE(summary.delivered);
    EXPECT_EQ(broker.attempts(), 1);
    ASSERT_EQ(events.kinds(), std::vector<Kind>{Kind::Refused});
    EXPECT_EQ(events.all().front().reason, "not authorised");
}

TEST(Publisher, FinishingGivesUpAtTheLimitAndDropsTheConnectionWithoutAGoodbye)
{
    FakeBroker broker;
    broker.holdingAcknowledgements = true;
    Events events;
    Publisher publisher(broker, Settings(), events.listener());
    publisher.publish(Frame(1));
    ASSERT_TRUE(broker.waitUntil([](const FakeBroker& b) { return b.unacknowledged() >= 3; }));
    const platform::PublisherSummary summary = publisher.finish(std::chrono::milliseconds(20));
    EXPECT_FALSE(summary.delivered);
    EXPECT_EQ(summary.unsent, 1u) << "the frame";
    EXPECT_TRUE(summary.farewellUnsent);
    EXPECT_EQ(broker.goodbyes(), 0) << "so that the broker publishes the will";
    EXPECT_EQ(broker.abandoned(), 1);
}

// The broker holds every acknowledgement back: the frames on their way fill the window, and
// only those that wait behind them can be dropped from the full queue. Each drop is counted
// once, and nothing more than the window is ever handed to the client.
TEST(Publisher, AFullQueueDropsOnlyFramesThatWaitAndCountsEachDropOnce)
{
    FakeBroker broker;
    broker.holdingAcknowledgements = true;
    Events events;
    Publisher publisher(broker, Settings(3), events.listener());
    publisher.publish(Frame(1));
    ASSERT_TRUE(broker.waitUntil([](const FakeBroker& b) { return b.published().size() >= 3; }))
        << "the greeting and frame 1";
    publisher.publish(Frame(2));
    ASSERT_TRUE(broker.waitUntil([](const FakeBroker& b) { return b.published().size() >= 4; }))
        << "frame 2, as far as the window goes";
    int services = 0;
    broker.waitUntil([&](const FakeBroker& b) { return (services = b.services()) >= 0; });
    for (int i = 3; i <= 12; ++i)
        publisher.publish(Frame(i));
    ASSERT_TRUE(broker.waitUntil([&](const FakeBroker& b) { return b.services() >= services + 2; }))
        << "the publisher has had its turn to send what the window allows";
    broker.change([](FakeBroker& b) { b.holdingAcknowledgements = false; });
    const platform::PublisherSummary summary = publisher.finish(Plenty);
    EXPECT_EQ(Payloads(broker, "frame"), (std::vector<std::string>{"1", "2", "10", "11", "12"}))
        << "frames 1 and 2 were on their way; 3 to 9 were dropped for the last three";
    EXPECT_EQ(summary.dropped, 7u);
    EXPECT_FALSE(summary.delivered);
    EXPECT_EQ(summary.unsent, 0u);
    EXPECT_LE(broker.mostUnacknowledged(), 4u) << "the greeting and the frames together stay within the window";
    EXPECT_EQ(events.kinds(), std::vector<Kind>{Kind::Dropping}) << "the first drop is told, once";
}

struct HangingEnd {
    const char* name;
    std::chrono::milliseconds limit;
    bool hurried;                    // hurried from the start, as after a stop signal
    std::chrono::milliseconds bound; // from finish() to its return
};

void PrintTo(const HangingEnd& end, std::ostream* out) { *out << end.name; }

class FinishingWhileAnAttemptHangs : public ::testing::TestWithParam<HangingEnd> {};

// An attempt to connect that gets no answer does not hold the end: finishing ends by its limit,
// or soon after it is hurried, and gives the attempt up.
TEST_P(FinishingWhileAnAttemptHangs, EndsByItsBound)
{
    FakeBroker broker;
    broker.hanging = true;
    Events events;
    platform::PublisherSettings settings = Settings();
    settings.connectLimit = std::chrono::seconds(60);
    settings.hurriedWait = std::chrono::milliseconds(500);
    Publisher publisher(broker, settings, events.listener());
    publisher.publish(Frame(1));
    ASSERT_TRUE(broker.waitUntil([](const FakeBroker& b) { return b.attempts() >= 1; }));
    const auto started = std::chrono::steady_clock::now();
    const platform::PublisherSummary summary = publisher.finish(GetParam().limit, [&] { return GetParam().hurried; });
    EXPECT_LT(std::chrono::steady_clock::now() - started, GetParam().bound);
    EXPECT_FALSE(summary.delivered);
    EXPECT_EQ(summary.unsent, 1u) << "the frame; the farewell is no frame";
    EXPECT_TRUE(summary.farewellUnsent);
    EXPECT_EQ(summary.hurried, GetParam().hurried);
    ASSERT_EQ(events.kinds(), std::vector<Kind>{Kind::Unreachable}) << "why the broker was not reached is told";
    EXPECT_EQ(events.all().front().reason, "no answer from the fake network");
    EXPECT_TRUE(events.all().front().ending);
}

using namespace std::chrono_literals;

INSTANTIATE_TEST_SUITE_P(Ends, FinishingWhileAnAttemptHangs,
                         ::testing::Values(HangingEnd{"WithNoWait", 0ms, false, 2s},
                                           HangingEnd{"Hurried", 1min, true, 500ms + 2s}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Publisher, FinishingWhileTheBrokerCannotBeReachedEndsAtTheLimit)
{
    FakeBroker broker;
    broker.reachable = false;
    Events events;
    Publisher publisher(broker, Settings(), events.listener());
    publisher.publish(Frame(1));
    const platform::PublisherSummary summary = publisher.finish(std::chrono::milliseconds(20));
    EXPECT_FALSE(summary.delivered);
    EXPECT_EQ(summary.unsent, 1u);
    EXPECT_TRUE(summary.farewellUnsent);
    EXPECT_EQ(broker.connections(), 0);
}

} // namespace
