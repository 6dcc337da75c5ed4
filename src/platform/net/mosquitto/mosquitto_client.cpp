// The broker client on libmosquitto, driven by its caller's thread (mosquitto_loop): a fresh
// client object for every connection, so that nothing the library kept of an earlier
// connection is sent again behind the caller's back.
#include "platform/net/broker_client.h"

#include "platform/core/system_error.h"

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace platform {

namespace {

constexpr int KeepAliveSeconds = 30;
constexpr int AtLeastOnce = 1;
constexpr auto LoopStep = std::chrono::milliseconds(100);

// CONNACK codes of MQTT 3.1.1 that no retry can change.
constexpr int BadUserNameOrPassword = 4;
constexpr int NotAuthorised = 5;

void InitialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

std::string ResultText(int code) { return code == MOSQ_ERR_ERRNO ? SystemErrorText(errno) : mosquitto_strerror(code); }

int Milliseconds(std::chrono::milliseconds wait) { return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, 60000)); }

class MosquittoConnection final : public BrokerConnection {
public:
    MosquittoConnection() : client_(mosquitto_new(nullptr, true, this))
    {
        if (client_ == nullptr)
            return;
        mosquitto_connect_callback_set(client_, OnConnect);
        mosquitto_disconnect_callback_set(client_, OnDisconnect);
        mosquitto_publish_callback_set(client_, OnPublish);
        mosquitto_log_callback_set(client_, OnLog);
    }
    ~MosquittoConnection() override
    {
        if (client_ != nullptr)
            mosquitto_destroy(client_);
    }
    MosquittoConnection(const MosquittoConnection&) = delete;
    MosquittoConnection& operator=(const MosquittoConnection&) = delete;

    bool made() const { return client_ != nullptr; }

    // Protocol, window, credentials, will and TLS; an error text, empty when all is set.
    std::string configure(const BrokerSession& session)
    {
        mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        mosquitto_int_option(client_, MOSQ_OPT_SEND_MAXIMUM, std::max<int>(session.inFlight, 1));
        const BrokerLogin& login = session.login;
        if (!login.user.empty()) {
            const char* password = login.password.empty() ? nullptr : login.password.c_str();
            if (const int code = mosquitto_username_pw_set(client_, login.user.c_str(), password); code != MOSQ_ERR_SUCCESS)
                return "the user name cannot be used: " + ResultText(code);
        }
        if (const BrokerMessage& will = session.will; !will.topic.empty()) {
            const int code = mosquitto_will_set(client_, will.topic.c_str(), static_cast<int>(will.payload.size()),
                                                will.payload.data(), AtLeastOnce, will.retain);
            if (code != MOSQ_ERR_SUCCESS)
                return "the last will cannot be set: " + ResultText(code);
        }
        return session.address.tls ? configureTls(session.address) : std::string();
    }

    ConnectOutcome open(const BrokerAddress& address, std::chrono::milliseconds limit, std::string& error)
    {
        const int code = mosquitto_connect_async(client_, address.host.c_str(), address.port, KeepAliveSeconds);
        if (code != MOSQ_ERR_SUCCESS) {
            error = withLibraryError(ResultText(code));
            return ConnectOutcome::Unreachable;
        }
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (connack_ < 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                error = "no answer from the broker";
                return ConnectOutcome::Unreachable;
            }
            const int looped = mosquitto_loop(client_, Milliseconds(std::min(left, LoopStep)), 1);
            if (looped != MOSQ_ERR_SUCCESS && connack_ < 0) {
                error = withLibraryError(ResultText(looped));
                return ConnectOutcome::Unreachable;
            }
        }
        if (connack_ == 0)
            return ConnectOutcome::Connected;
        error = mosquitto_connack_string(connack_);
        return connack_ == BadUserNameOrPassword || connack_ == NotAuthorised ? ConnectOutcome::Refused
                                                                              : ConnectOutcome::Unreachable;
    }

    std::optional<int> publish(const BrokerMessage& message) override
    {
        int id = 0;
        const int code = mosquitto_publish(client_, &id, message.topic.c_str(), static_cast<int>(message.payload.size()),
                                           message.payload.data(), AtLeastOnce, message.retain);
        if (code != MOSQ_ERR_SUCCESS)
            return std::nullopt;
        return id;
    }

    bool service(std::chrono::milliseconds wait, std::vector<int>& acknowledged, std::string& error) override
    {
        const int code = mosquitto_loop(client_, Milliseconds(wait), 1);
        acknowledged.insert(acknowledged.end(), acknowledged_.begin(), acknowledged_.end());
        acknowledged_.clear();
        if (code == MOSQ_ERR_SUCCESS && !lost_)
            return true;
        error = code == MOSQ_ERR_SUCCESS || code == MOSQ_ERR_NO_CONN ? "the broker closed the connection"
                                                                     : withLibraryError(ResultText(code));
        return false;
    }

    void disconnect() override
    {
        mosquitto_disconnect(client_);
        mosquitto_loop(client_, 0, 1); // hands the goodbye to the system
    }

private:
    std::string configureTls(const BrokerAddress& address)
    {
        mosquitto_int_option(client_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        if (address.caFile.empty())
            return {};
        const int code = mosquitto_tls_set(client_, address.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
        return code == MOSQ_ERR_SUCCESS ? std::string() : "cannot use the CA certificate " + address.caFile + ": " + ResultText(code);
    }

    // The library tells the detail of a TLS failure only in its log.
    std::string withLibraryError(const std::string& text) const { return libraryError_.empty() ? text : text + " (" + libraryError_ + ")"; }

    static MosquittoConnection& Of(void* self) { return *static_cast<MosquittoConnection*>(self); }
    static void OnConnect(mosquitto*, void* self, int code) { Of(self).connack_ = code; }
    static void OnDisconnect(mosquitto*, void* self, int) { Of(self).lost_ = true; }
    static void OnPublish(mosquitto*, void* self, int id) { Of(self).acknowledged_.push_back(id); }
    static void OnLog(mosquitto*, void* self, int level, const char* text)
    {
        if (level == MOSQ_LOG_ERR && text != nullptr && Of(self).libraryError_.empty())
            Of(self).libraryError_ = text;
    }

    mosquitto* client_;
    int connack_ = -1; // the broker's answer to the connection, -1 until it comes
    bool lost_ = false;
    std::vector<int> acknowledged_;
    std::string libraryError_; // the first error the library logged
};

class MosquittoClient final : public BrokerClient {
public:
    ConnectResult connect(const BrokerSession& session, std::chrono::milliseconds limit) override
    {
        InitialiseLibrary();
        ConnectResult result;
        auto connection = std::make_unique<MosquittoConnection>();
        if (!connection->made()) {
            result.error = "cannot make an MQTT client: " + SystemErrorText(errno);
            return result;
        }
        result.error = connection->configure(session);
        if (!result.error.empty())
            return result;
        result.outcome = connection->open(session.address, limit, result.error);
        if (result.outcome == ConnectOutcome::Connected)
            result.connection = std::move(connection);
        return result;
    }
};

} // namespace

std::unique_ptr<BrokerClient> SystemBrokerClient() { return std::make_unique<MosquittoClient>(); }

std::string_view MissingBrokerClient() { return {}; }

} // namespace platform
