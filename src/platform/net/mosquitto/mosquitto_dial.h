// The start of a connection, on a thread of its own: mosquitto_connect_async looks the broker's
// name up with the system's blocking getaddrinfo, which nothing can interrupt, before it begins
// the TCP connection (and TLS) without waiting. Whoever waits for a dial may give up and leave
// its thread behind: the thread holds its share of the link and of the dial, ends when the
// lookup does, and frees what nobody else holds.
#pragma once

#include "platform/net/broker_client.h"
#include "platform/net/mosquitto/mosquitto_link.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

namespace platform {

class MosquittoDial {
public:
    // Nothing, with `error` set, when no thread could be started for it.
    static std::shared_ptr<MosquittoDial> Start(std::shared_ptr<MosquittoLink> link, const BrokerAddress& address,
                                                std::string& error);

    // Waits until the dial is done, `deadline` has come or `stop` is requested; true when done.
    bool wait(std::chrono::steady_clock::time_point deadline, const std::stop_token& stop);

    // Once done: the link, mosquitto_connect_async's result and the errno it left (the
    // getaddrinfo code after a failed lookup).
    const std::shared_ptr<MosquittoLink>& link() const { return link_; }
    int result() const { return result_; }
    int errorNumber() const { return errorNumber_; }

private:
    explicit MosquittoDial(std::shared_ptr<MosquittoLink> link) : link_(std::move(link)) {}
    void run(const std::string& host, int port);

    std::shared_ptr<MosquittoLink> link_;
    std::mutex mutex_;
    std::condition_variable_any doneChanged_;
    bool done_ = false;
    int result_ = MOSQ_ERR_SUCCESS;
    int errorNumber_ = 0;
};

} // namespace platform
