#include "platform/net/publish_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::BrokerMessage;
using platform::PublishQueue;

std::vector<BrokerMessage> Batch(const std::vector<std::string>& topics)
{
    std::vector<BrokerMessage> batch;
    for (const std::string& topic : topics)
        batch.push_back({topic, "payload of " + topic, false});
    return batch;
}

// Sends everything that waits; the topics in the order they were handed over, with ids from `first`.
std::vector<std::string> SendAll(PublishQueue& queue, int& nextId)
{
    std::vector<std::string> sent;
    while (queue.sendNext([&](const BrokerMessage& message) -> std::optional<int> {
        sent.push_back(message.topic);
        return nextId++;
    })) {}
    return sent;
}

TEST(PublishQueue, SendsEveryMessageOnceInOrderAndSettlesBatchesAsTheyAreAcknowledged)
{
    PublishQueue queue(10);
    EXPECT_EQ(queue.add(Batch({"a1", "a2"})), 0u);
    EXPECT_EQ(queue.add(Batch({"b1"})), 0u);
    int nextId = 1;
    EXPECT_EQ(SendAll(queue, nextId), (std::vector<std::string>{"a1", "a2", "b1"}));
    EXPECT_TRUE(SendAll(queue, nextId).empty()) << "a sent message is not sent again while its connection lasts";
    EXPECT_EQ(queue.unacknowledged(), 3u);
    queue.acknowledge(1);
    EXPECT_EQ(queue.batches(), 2u) << "half a batch is not settled";
    queue.acknowledge(2);
    EXPECT_EQ(queue.batches(), 1u);
    queue.acknowledge(3);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.unacknowledged(), 0u);
}

TEST(PublishQueue, ABatchSettledBehindAnUnsettledOneKeepsItsPlaceUntilTheOneBeforeIsSettled)
{
    PublishQueue queue(10);
    queue.add(Batch({"a"}));
    queue.add(Batch({"b"}));
    int nextId = 1;
    SendAll(queue, nextId);
    queue.acknowledge(2);
    EXPECT_EQ(queue.batches(), 2u);
    queue.acknowledge(1);
    EXPECT_TRUE(queue.empty());
}

TEST(PublishQueue, AFullQueueDropsItsOldestBatchFirst)
{
    PublishQueue queue(2);
    EXPECT_EQ(queue.add(Batch({"a"})), 0u);
    EXPECT_EQ(queue.add(Batch({"b"})), 0u);
    EXPECT_EQ(queue.add(Batch({"c"})), 1u);
    EXPECT_EQ(queue.batches(), 2u);
    int nextId = 1;
    EXPECT_EQ(SendAll(queue, nextId), (std::vector<std::string>{"b", "c"}));
}

TEST(PublishQueue, TheLastBatchFindsRoomInAFullQueue)
{
    PublishQueue queue(1);
    queue.add(Batch({"a"}));
    queue.addLast(Batch({"last"}));
    int nextId = 1;
    EXPECT_EQ(SendAll(queue, nextId), (std::vector<std::string>{"a", "last"}));
}

// The capacity bounds the batches that wait; those on their way are the client's, never dropped.
TEST(PublishQueue, ABatchOnItsWayIsNeverDroppedAndOnlyWaitingOnesCount)
{
    PublishQueue queue(1);
    queue.add(Batch({"a"}));
    int nextId = 7;
    SendAll(queue, nextId);
    EXPECT_EQ(queue.add(Batch({"b"})), 0u) << "a is on its way: b is the one batch that waits";
    EXPECT_EQ(queue.add(Batch({"c"})), 1u) << "b is dropped for c";
    EXPECT_EQ(queue.unacknowledged(), 1u);
    queue.acknowledge(7);
    EXPECT_EQ(queue.batches(), 1u);
    EXPECT_EQ(SendAll(queue, nextId), std::vector<std::string>{"c"});
}

// Batches given back by a lost connection wait again; a full queue then drops each of the
// oldest once, as many as it takes.
TEST(PublishQueue, BatchesGivenBackToAFullQueueAreDroppedOnceEach)
{
    PublishQueue queue(2);
    queue.add(Batch({"a"}));
    queue.add(Batch({"b"}));
    int nextId = 1;
    SendAll(queue, nextId);
    queue.add(Batch({"c"}));
    queue.add(Batch({"d"}));
    queue.returnUnacknowledged(); // a, b, c and d wait
    EXPECT_EQ(queue.add(Batch({"e"})), 3u);
    nextId = 1;
    EXPECT_EQ(SendAll(queue, nextId), (std::vector<std::string>{"d", "e"}));
}

// A batch of which a part has arrived is not dropped: the rest follows it.
TEST(PublishQueue, ABatchPartlyAcknowledgedBeforeALossIsNotDropped)
{
    PublishQueue queue(1);
    queue.add(Batch({"a1", "a2"}));
    int nextId = 1;
    SendAll(queue, nextId);
    queue.acknowledge(1);
    queue.returnUnacknowledged();
    EXPECT_EQ(queue.add(Batch({"b"})), 0u);
    nextId = 1;
    EXPECT_EQ(SendAll(queue, nextId), (std::vector<std::string>{"a2", "b"}));
}

TEST(PublishQueue, ALostConnectionMakesEveryUnacknowledgedMessageWaitAgainInItsPlace)
{
    PublishQueue queue(10);
    queue.add(Batch({"a1", "a2"}));
    queue.add(Batch({"b1"}));
    int nextId = 1;
    SendAll(queue, nextId);
    queue.acknowledge(1); // a1 arrived; a2 and b1 were on their way
    queue.returnUnacknowledged();
    EXPECT_EQ(queue.unacknowledged(), 0u);
    nextId = 1; // a new connection counts its ids afresh
    EXPECT_EQ(SendAll(queue, nextId), (std::vector<std::string>{"a2", "b1"}));
    queue.acknowledge(1);
    queue.acknowledge(2);
    EXPECT_TRUE(queue.empty());
}

TEST(PublishQueue, AFailedSendLeavesTheMessageWaiting)
{
    PublishQueue queue(10);
    queue.add(Batch({"a"}));
    EXPECT_FALSE(queue.sendNext([](const BrokerMessage&) { return std::optional<int>(); }));
    EXPECT_EQ(queue.unacknowledged(), 0u);
    int nextId = 1;
    EXPECT_EQ(SendAll(queue, nextId), std::vector<std::string>{"a"});
}

TEST(PublishQueue, AnEmptyBatchIsNoBatch)
{
    PublishQueue queue(1);
    queue.add(Batch({"a"}));
    EXPECT_EQ(queue.add({}), 0u);
    EXPECT_EQ(queue.batches(), 1u);
}

// The state a dropped batch would have left on a retained topic is still published, unless a
// later batch retains another on that topic; what is not retained goes with its batch.
TEST(PublishQueue, ADroppedBatchLeavesTheLastStateOfEachRetainedTopic)
{
    using Messages = std::vector<BrokerMessage>;
    struct Case {
        const char* what;
        std::size_t capacity;
        std::vector<Messages> added;   // nothing sent meanwhile
        std::vector<std::string> sent; // "topic=payload"
    };
    const BrokerMessage alarmOn{"alarm", "ON", true}, alarmOff{"alarm", "OFF", true};
    const BrokerMessage event{"events", "alarm", false}, frame{"frame", "{}", false};
    const Case cases[] = {
        {"kept ahead of the new batch", 1, {{event, alarmOn}, {frame}}, {"alarm=ON", "frame={}"}},
        {"replaced by the new batch", 1, {{alarmOn}, {frame, alarmOff}}, {"frame={}", "alarm=OFF"}},
        {"replaced by a batch that waits", 2, {{alarmOn}, {alarmOff}, {frame}}, {"alarm=OFF", "frame={}"}},
        {"kept through several drops", 1, {{alarmOn}, {frame}, {event}}, {"alarm=ON", "events=alarm"}},
        {"the last of a dropped batch", 1, {{alarmOn, alarmOff}, {frame}}, {"alarm=ON", "alarm=OFF", "frame={}"}},
    };
    for (const Case& c : cases) {
        PublishQueue queue(c.capacity);
        for (const Messages& batch : c.added)
            queue.add(batch);
        std::vector<std::string> sent;
        while (queue.sendNext([&](const BrokerMessage& message) -> std::optional<int> {
            sent.push_back(message.topic + "=" + message.payload);
            return static_cast<int>(sent.size());
        })) {}
        EXPECT_EQ(sent, c.sent) << c.what;
        EXPECT_EQ(queue.batches(), c.capacity) << c.what;
    }
}

} // namespace
