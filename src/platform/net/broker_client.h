// A client of a message broker (MQTT): a connection with a last will and credentials, messages
// published at least once (QoS 1) with the broker's acknowledgements, and the connection's loss.
// Connecting ends by a limit or at once when asked to stop, whatever the network does. One
// connection is used from one thread. The system's client is libmosquitto on Linux; the Windows
// build has none.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where the broker is and whether the connection is encrypted. With TLS the broker's
// certificate and host name are always verified: against the system's CA store and, when
// caFile names one, a private CA's certificate (PEM) as well.
struct BrokerAddress {
    std::string host;
    std::uint16_t port = 1883;
    bool tls = false;
    std::string caFile;

    bool operator==(const BrokerAddress&) const = default;
};

// "host:port", as messages name the broker.
std::string BrokerName(const BrokerAddress& address);

struct BrokerLogin {
    std::string user;     // empty: none (and no password either)
    std::string password; // never shown in any message

    bool operator==(const BrokerLogin&) const = default;
};

struct BrokerMessage {
    std::string topic;
    std::string payload;
    bool retain = false; // the broker keeps it for whoever subscribes later

    bool operator==(const BrokerMessage&) const = default;
};

struct BrokerSession {
    BrokerAddress address;
    BrokerLogin login;
    BrokerMessage will; // what the broker publishes when the connection ends without a goodbye
    // Messages on their way (published, not yet acknowledged) at once, at most. Whoever
    // publishes hands over no more, and the client lets the library send as many, so that no
    // message waits in a queue of the library's own.
    std::uint16_t inFlight = 20;

    bool operator==(const BrokerSession&) const = default;
};

class BrokerConnection {
public:
    virtual ~BrokerConnection() = default;
    // Hands a message to the broker at QoS 1; the id its acknowledgement will carry, or nothing
    // when the connection has gone.
    virtual std::optional<int> publish(const BrokerMessage& message) = 0;
    // Waits for the broker at most `wait` and adds the ids it has acknowledged since the last
    // call to `acknowledged`. False once the connection is lost, with the reason in `error`.
    virtual bool service(std::chrono::milliseconds wait, std::vector<int>& acknowledged, std::string& error) = 0;
    // Any thread: ends the wait of a service() under way at once, or else that of the next one,
    // so that a message to be handed over meanwhile waits for nothing.
    virtual void interrupt() = 0;
    // Ends the connection with a goodbye, so that the broker does not publish the will.
    // Destroying a connection without it drops the link as a crash would.
    virtual void disconnect() = 0;
};

enum class ConnectOutcome {
    Connected,
    Unreachable, // no connection: the name, the network, TLS or the broker failed; worth another try
    Refused,     // the broker refused the credentials or this client: another try would be refused too
};

struct ConnectResult {
    ConnectOutcome outcome = ConnectOutcome::Unreachable;
    std::unique_ptr<BrokerConnection> connection; // when Connected
    std::string error;                            // otherwise: why
};

class BrokerClient {
public:
    virtual ~BrokerClient() = default;
    // Connects and waits at most `limit` for the broker to accept the session, and no longer
    // once `stop` is requested: then it gives up at once (Unreachable, with what it was waiting
    // for), whatever the network does. A name lookup cannot be interrupted: one that has not
    // answered is left to end on its own, and the next connect with the same session waits
    // for it rather than begin another, so that one lookup at most is under way.
    virtual ConnectResult connect(const BrokerSession& session, std::chrono::milliseconds limit,
                                  std::stop_token stop) = 0;
};

// The system's client; nullptr where this build has none (MissingBrokerClient() says why).
std::unique_ptr<BrokerClient> SystemBrokerClient();

// Why this build cannot publish to a broker; empty where it can.
std::string_view MissingBrokerClient();

} // namespace platform
