#include "platform/net/publish_queue.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace platform {

namespace {

bool RetainsTopic(const std::vector<BrokerMessage>& batch, const std::string& topic)
{
    return std::any_of(batch.begin(), batch.end(),
                       [&](const BrokerMessage& message) { return message.retain && message.topic == topic; });
}

} // namespace

PublishQueue::PublishQueue(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

std::size_t PublishQueue::add(std::vector<BrokerMessage> batch)
{
    if (batch.empty())
        return 0;
    std::vector<BrokerMessage> kept;
    std::size_t dropped = 0;
    for (; waiting() >= capacity_; ++dropped)
        dropOldestWaiting(kept);
    std::erase_if(kept, [&](const BrokerMessage& message) { return RetainsTopic(batch, message.topic); });
    batch.insert(batch.begin(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
    append(std::move(batch));
    return dropped;
}

void PublishQueue::addLast(std::vector<BrokerMessage> batch)
{
    if (!batch.empty())
        append(std::move(batch));
}

void PublishQueue::append(std::vector<BrokerMessage> batch)
{
    Batch& added = batches_.emplace_back();
    for (BrokerMessage& message : batch)
        added.entries.push_back({std::move(message), std::nullopt, false});
}

std::size_t PublishQueue::waiting() const
{
    return static_cast<std::size_t>(
        std::count_if(batches_.begin(), batches_.end(), [](const Batch& batch) { return !batch.begun; }));
}

void PublishQueue::dropOldestWaiting(std::vector<BrokerMessage>& kept)
{
    const auto oldest = std::find_if(batches_.begin(), batches_.end(), [](const Batch& batch) { return !batch.begun; });
    const auto retainedLater = [&](const std::string& topic) {
        return std::any_of(std::next(oldest), batches_.end(), [&](const Batch& later) {
            return std::any_of(later.entries.begin(), later.entries.end(), [&](const Entry& entry) {
                return entry.message.retain && entry.message.topic == topic;
            });
        });
    };
    for (Entry& entry : oldest->entries)
        if (entry.message.retain && !retainedLater(entry.message.topic))
            kept.push_back(std::move(entry.message));
    batches_.erase(oldest);
}

bool PublishQueue::sendNext(const std::function<std::optional<int>(const BrokerMessage&)>& send)
{
    for (Batch& batch : batches_)
        for (Entry& entry : batch.entries) {
            if (entry.settled || entry.sentAs)
                continue;
            entry.sentAs = send(entry.message);
            if (!entry.sentAs)
                return false;
            batch.begun = true;
            ++unacknowledged_;
            return true;
        }
    return false;
}

void PublishQueue::acknowledge(int id)
{
    for (Batch& batch : batches_)
        for (Entry& entry : batch.entries)
            if (entry.sentAs == id && !entry.settled) {
                entry.settled = true;
                entry.sentAs.reset();
                ++batch.settled;
                --unacknowledged_;
                removeSettledBatches();
                return;
            }
}

void PublishQueue::returnUnacknowledged()
{
    for (Batch& batch : batches_) {
        for (Entry& entry : batch.entries)
            entry.sentAs.reset();
        batch.begun = batch.settled > 0; // part of it has arrived: the rest follows it, never dropped
    }
    unacknowledged_ = 0;
}

// Batches leave from the front only, so that a batch behind one still on its way keeps its
// place (and its room) until the one before it is settled as well.
void PublishQueue::removeSettledBatches()
{
    while (!batches_.empty() && batches_.front().settled == batches_.front().entries.size())
        batches_.pop_front();
}

} // namespace platform
