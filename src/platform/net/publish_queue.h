// The messages a publisher holds until the broker has acknowledged them, in batches (what was
// handed over together). A message is sent, then either acknowledged, which settles it, or
// given back by a lost connection, which makes it wait to be sent again. At most `capacity`
// batches wait with none of their messages sent; a new batch that finds that many drops the
// oldest of them. A batch on its way is never dropped: its messages are the client's to
// deliver, and the window of messages on their way bounds how many such batches there are.
// A retained message is a state the broker keeps for later subscribers: when its batch is
// dropped and no later batch retains another on its topic, it goes on in the new batch, so
// the last state of every retained topic reaches the broker (a few messages more in a batch,
// never more than there are retained topics).
#pragma once

#include "platform/net/broker_client.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

class PublishQueue {
public:
    explicit PublishQueue(std::size_t capacity);

    // Adds a batch at the end; how many waiting batches were dropped to make room (more than
    // one when a lost connection gave batches back to a full queue). The retained messages of
    // the dropped ones that nothing later replaces go first in the batch added.
    std::size_t add(std::vector<BrokerMessage> batch);
    // Adds the last batch there will be, beyond the capacity if need be: it drops none.
    void addLast(std::vector<BrokerMessage> batch);

    // Hands the first message that waits to `send`, which returns the id of its acknowledgement
    // or nothing when it could not be sent; false when nothing waits or sending failed.
    bool sendNext(const std::function<std::optional<int>(const BrokerMessage&)>& send);

    // The message sent under this id is settled; an id that names none is ignored.
    void acknowledge(int id);
    // Every message sent and not yet acknowledged waits to be sent again.
    void returnUnacknowledged();

    bool empty() const { return batches_.empty(); }
    std::size_t batches() const { return batches_.size(); }
    std::size_t unacknowledged() const { return unacknowledged_; } // sent and not yet acknowledged

private:
    struct Entry {
        BrokerMessage message;
        std::optional<int> sentAs; // the acknowledgement's id while it is on its way
        bool settled = false;
    };
    struct Batch {
        std::vector<Entry> entries;
        std::size_t settled = 0;
        bool begun = false; // a message of it has been sent (and is on its way, or settled)
    };

    void append(std::vector<BrokerMessage> batch);
    std::size_t waiting() const;
    // Drops it, keeping its retained messages that no later batch replaces.
    void dropOldestWaiting(std::vector<BrokerMessage>& kept);
    void removeSettledBatches();

    std::size_t capacity_;
    std::deque<Batch> batches_;
    std::size_t unacknowledged_ = 0;
};

} // namespace platform
