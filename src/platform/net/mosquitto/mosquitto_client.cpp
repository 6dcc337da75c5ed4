// The broker client on libmosquitto. A connection begins on a thread of its own (MosquittoDial:
// the name lookup blocks), and from then on is driven by its caller's thread (mosquitto_loop),
// which gives up at its limit or when asked to stop without waiting for the network. Once
// connected, that thread waits in poll() on the socket and on a wake-up that other threads give
// it, and turns the library's loop itself (read, write, keep alive). A fresh
// client object for every connection, so that nothing the library kept of an earlier connection
// is sent again behind the caller's back.
#include "platform/net/broker_client.h"

#include "platform/core/system_error.h"
#include "platform/net/mosquitto/mosquitto_dial.h"
#include "platform/net/mosquitto/mosquitto_failures.h"
#include "platform/net/mosquitto/mosquitto_link.h"
#include "platform/net/mosquitto/wake_event.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int AtLeastOnce = 1;
constexpr auto LoopStep = std::chrono::milliseconds(100); // how long a stop may wait for the handshake

// CONNACK codes of MQTT 3.1.1 that no retry can change.
constexpr int BadUserNameOrPassword = 4;
constexpr int NotAuthorised = 5;

int Milliseconds(std::chrono::milliseconds wait)
{
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, 60000));
}

std::string ConfigureTls(mosquitto* client, const BrokerAddress& address)
{
    mosquitto_int_option(client, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    if (address.caFile.empty())
        return {};
    const int code = mosquitto_tls_set(client, address.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    return code == MOSQ_ERR_SUCCESS
        ? std::string()
        : "cannot use the CA certificate " + address.caFile + ": " + mosquitto_strerror(code);
}

// Protocol, window, credentials, will and TLS; an error text, empty when all is set.
std::string Configure(mosquitto* client, const BrokerSession& session)
{
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_int_option(client, MOSQ_OPT_SEND_MAXIMUM, std::max<int>(session.inFlight, 1));
    const BrokerLogin& login = session.login;
    if (!login.user.empty()) {
        const char* password = login.password.empty() ? nullptr : login.password.c_str();
        if (const int code = mosquitto_username_pw_set(client, login.user.c_str(), password); code != MOSQ_ERR_SUCCESS)
            return std::string("the user name cannot be used: ") + mosquitto_strerror(code);
    }
    if (const BrokerMessage& will = session.will; !will.topic.empty()) {
        const int code = mosquitto_will_set(client, will.topic.c_str(), static_cast<int>(will.payload.size()),
                                            will.payload.data(), AtLeastOnce, will.retain);
        if (code != MOSQ_ERR_SUCCESS)
            return std::string("the last will cannot be set: ") + mosquitto_strerror(code);
    }
    return session.address.tls ? ConfigureTls(client, session.address) : std::string();
}

// One turn of the library's loop, as mosquitto_loop takes it, but waiting for `wake` as well as
// for the socket: what came is read, what waits is written, and the connection kept alive.
int LoopTurn(mosquitto* client, std::chrono::milliseconds wait, WakeEvent& wake)
{
    const int socket = mosquitto_socket(client);
    if (socket < 0)
        return MOSQ_ERR_NO_CONN;
    const auto socketEvents = static_cast<short>(POLLIN | (mosquitto_want_write(client) ? POLLOUT : 0));
    pollfd watched[] = {{socket, socketEvents, 0}, {wake.fd(), POLLIN, 0}};
    if (poll(watched, std::size(watched), Milliseconds(wait)) < 0)
        return errno == EINTR ? MOSQ_ERR_SUCCESS : MOSQ_ERR_ERRNO;
    if ((watched[1].revents & POLLIN) != 0)
        wake.clear();
    int code = MOSQ_ERR_SUCCESS;
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
        code = mosquitto_loop_read(client, 1);
    if (code == MOSQ_ERR_SUCCESS && mosquitto_socket(client) >= 0 && mosquitto_want_write(client))
        code = mosquitto_loop_write(client, 1);
    return code == MOSQ_ERR_SUCCESS ? mosquitto_loop_misc(client) : code;
}

class MosquittoConnection final : public BrokerConnection {
public:
    explicit MosquittoConnection(std::shared_ptr<MosquittoLink> link) : link_(std::move(link)) {}

    // Services the connection until the broker answers it, `deadline` comes or `stop` is
    // requested. `seen`: the errno the dial left.
    ConnectOutcome awaitAnswer(const BrokerAddress& address, Clock::time_point deadline, const std::stop_token& stop,
                               int seen, std::string& error)
    {
        while (link_->connack < 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (stop.stop_requested() || left.count() <= 0) {
                error = HandshakeSilence(*link_, address);
                return ConnectOutcome::Unreachable;
            }
            errno = 0;
            const int looped = mosquitto_loop(client(), Milliseconds(std::min(left, LoopStep)), 1);
            const int number = errno;
            if (link_->connack >= 0)
                break;
            if (looped != MOSQ_ERR_SUCCESS) {
                error = HandshakeFailure(looped, number, *link_, address);
                return ConnectOutcome::Unreachable;
            }
            if (!IsConnectionError(seen))
                seen = number;
            if (error = FailedConnection(*link_, seen, address); !error.empty())
                return ConnectOutcome::Unreachable;
        }
        if (link_->connack == 0)
            return ConnectOutcome::Connected;
        error = mosquitto_connack_string(link_->connack);
        return link_->connack == BadUserNameOrPassword || link_->connack == NotAuthorised ? ConnectOutcome::Refused
                                                                                          : ConnectOutcome::Unreachable;
    }

    std::optional<int> publish(const BrokerMessage& message) override
    {
        int id = 0;
        const int code =
            mosquitto_publish(client(), &id, message.topic.c_str(), static_cast<int>(message.payload.size()),
                              message.payload.data(), AtLeastOnce, message.retain);
        if (code != MOSQ_ERR_SUCCESS)
            return std::nullopt;
        return id;
    }

    bool service(std::chrono::milliseconds wait, std::vector<int>& acknowledged, std::string& error) override
    {
        errno = 0;
        const int code = LoopTurn(client(), wait, wake_);
        const int number = errno;
        acknowledged.insert(acknowledged.end(), link_->acknowledged.begin(), link_->acknowledged.end());
        link_->acknowledged.clear();
        if (code == MOSQ_ERR_SUCCESS && !link_->lost)
            return true;
        error = LinkFailure(code, number, *link_);
        return false;
    }

    void interrupt() override { wake_.signal(); }

    void disconnect() override
    {
        mosquitto_disconnect(client());
        mosquitto_loop(client(), 0, 1); // hands the goodbye to the system
    }

private:
    mosquitto* client() const { return link_->client; }

    std::shared_ptr<MosquittoLink> link_;
    WakeEvent wake_;
};

class MosquittoClient final : public BrokerClient {
public:
    ConnectResult connect(const BrokerSession& session, std::chrono::milliseconds limit, std::stop_token stop) override
    {
        InitialiseMosquitto();
        const auto deadline = Clock::now() + limit;
        ConnectResult result;
        const std::shared_ptr<MosquittoDial> dial = dialFor(session, result.error);
        if (!dial)
            return result;
        // Once stopped, a dial still under way gets a last moment: past its lookup it ends in an
        // instant, and what was waited for is then told rightly.
        if (!dial->wait(deadline, stop) && !(stop.stop_requested() && dial->wait(Clock::now() + LoopStep, {}))) {
            unanswered_ = dial;
            unansweredSession_ = session;
            result.error = "the name lookup of " + session.address.host + " did not answer";
            return result;
        }
        if (dial->result() != MOSQ_ERR_SUCCESS) {
            result.error = DialFailure(dial->result(), dial->errorNumber(), *dial->link(), session.address);
            return result;
        }
        auto connection = std::make_unique<MosquittoConnection>(dial->link());
        result.outcome = connection->awaitAnswer(session.address, deadline, stop, dial->errorNumber(), result.error);
        if (result.outcome == ConnectOutcome::Connected)
            result.connection = std::move(connection);
        return result;
    }

private:
    // The dial whose lookup had not answered when the last attempt gave up, when it was for this
    // session; otherwise a new one.
    std::shared_ptr<MosquittoDial> dialFor(const BrokerSession& session, std::string& error)
    {
        if (std::shared_ptr<MosquittoDial> unanswered = std::exchange(unanswered_, nullptr);
            unanswered && unansweredSession_ == session)
            return unanswered;
        auto link = std::make_shared<MosquittoLink>();
        if (link->client == nullptr) {
            error = "cannot make an MQTT client: " + SystemErrorText(errno);
            return nullptr;
        }
        if (error = Configure(link->client, session); !error.empty())
            return nullptr;
        return MosquittoDial::Start(std::move(link), session.address, error);
    }

    std::shared_ptr<MosquittoDial> unanswered_;
    BrokerSession unansweredSession_;
};

} // namespace

std::unique_ptr<BrokerClient> SystemBrokerClient() { return std::make_unique<MosquittoClient>(); }

std::string_view MissingBrokerClient() { return {}; }

} // namespace platform
