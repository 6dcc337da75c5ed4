#include "platform/net/mosquitto/mosquitto_failures.h"

#include "platform/core/system_error.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string_view>
#include <sys/socket.h>

namespace platform {

namespace {

constexpr std::string_view OpenSslPrefix = "OpenSSL Error";

// OpenSSL's reasons when what answered the handshake was no TLS server.
constexpr std::array<std::string_view, 5> NotTlsReasons = {"unexpected eof while reading", "wrong version number",
                                                           "packet length too long", "record layer failure",
                                                           "http request"};

bool Logged(const std::vector<std::string>& errors, std::string_view part)
{
    return std::any_of(errors.begin(), errors.end(),
                       [part](const std::string& error) { return error.find(part) != std::string::npos; });
}

std::string Joined(const std::vector<std::string>& errors)
{
    std::string text;
    for (const std::string& error : errors)
        text += (text.empty() ? "" : "; ") + error;
    return text;
}

std::string WithLoggedErrors(const std::string& text, const std::vector<std::string>& errors)
{
    return errors.empty() ? text : text + " (" + Joined(errors) + ")";
}

// The reason of OpenSSL's first error: "OpenSSL Error[0]: error:0A000086:SSL routines::certificate
// verify failed" gives "certificate verify failed".
std::string OpenSslReason(const std::vector<std::string>& errors)
{
    const auto first = std::find_if(errors.begin(), errors.end(),
                                    [](const std::string& error) { return error.starts_with(OpenSslPrefix); });
    return first == errors.end() ? std::string() : first->substr(first->rfind(':') + 1);
}

std::string NotTls(const std::string& why)
{
    return "TLS: the server does not answer in TLS, a plain-text port perhaps (" + why + ")";
}

std::string TlsFailure(const std::vector<std::string>& errors, const BrokerAddress& address)
{
    const std::string reason = OpenSslReason(errors);
    if (Logged(errors, "host name verification failed"))
        return "TLS: the broker's certificate is not for the host name " + address.host
            + " (host name verification failed)";
    if (reason == "certificate verify failed")
        return "TLS: the broker's certificate does not verify against the system's CA store"
            + (address.caFile.empty() ? "" : " or " + address.caFile) + " (" + reason + ")";
    if (std::find(NotTlsReasons.begin(), NotTlsReasons.end(), reason) != NotTlsReasons.end())
        return NotTls(reason);
    return "TLS: " + (reason.empty() ? Joined(errors) : reason);
}

bool TlsLogged(const std::vector<std::string>& errors)
{
    return Logged(errors, OpenSslPrefix) || Logged(errors, "host name verification failed");
}

// A connection the server accepted and then reset (a refused one is ECONNREFUSED) during the
// TLS handshake does not speak TLS; whether the library's TLS error or the socket's error shows
// first is a matter of moments.
std::string ConnectionFailure(int number, const BrokerAddress& address)
{
    return address.tls && number == ECONNRESET ? NotTls(SystemErrorText(number)) : SystemErrorText(number);
}

std::string ResultText(int code, int number)
{
    switch (code) {
    case MOSQ_ERR_ERRNO:
        return number != 0 ? SystemErrorText(number) : "the broker closed the connection";
    case MOSQ_ERR_EAI:
        return gai_strerror(number);
    case MOSQ_ERR_NO_CONN:
    case MOSQ_ERR_CONN_LOST:
        return "the broker closed the connection";
    default:
        return mosquitto_strerror(code);
    }
}

} // namespace

std::string DialFailure(int code, int number, const MosquittoLink& link, const BrokerAddress& address)
{
    if (code == MOSQ_ERR_EAI)
        return "cannot look up " + address.host + ": " + ResultText(code, number);
    if (address.tls && !link.errors.empty())
        return TlsFailure(link.errors, address);
    return WithLoggedErrors(ResultText(code, number), link.errors);
}

std::string HandshakeFailure(int code, int number, const MosquittoLink& link, const BrokerAddress& address)
{
    if (address.tls && TlsLogged(link.errors))
        return TlsFailure(link.errors, address);
    if (code == MOSQ_ERR_ERRNO && number != 0)
        return ConnectionFailure(number, address);
    return WithLoggedErrors(ResultText(code, number), link.errors);
}

std::string LinkFailure(int code, int number, const MosquittoLink& link)
{
    return code == MOSQ_ERR_SUCCESS ? "the broker closed the connection"
                                    : WithLoggedErrors(ResultText(code, number), link.errors);
}

std::string HandshakeSilence(const MosquittoLink& link, const BrokerAddress& address)
{
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    const int socket = mosquitto_socket(link.client);
    if (socket < 0 || getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return "no answer from the broker: the connection was neither accepted nor refused";
    return std::string("the broker accepted the connection but did not answer the ")
        + (address.tls ? "TLS and MQTT handshakes" : "MQTT handshake");
}

std::string FailedConnection(const MosquittoLink& link, int seen, const BrokerAddress& address)
{
    const int socket = mosquitto_socket(link.client);
    if (socket < 0)
        return {};
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error != 0)
        return ConnectionFailure(error, address);
    tcp_info state{};
    size = sizeof state;
    if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &state, &size) != 0 || state.tcpi_state != TCP_CLOSE)
        return {};
    return IsConnectionError(seen) ? ConnectionFailure(seen, address)
                                   : "the connection failed before the broker answered";
}

bool IsConnectionError(int number)
{
    return number == ECONNREFUSED || number == ECONNRESET || number == EHOSTUNREACH || number == ENETUNREACH
        || number == ETIMEDOUT;
}

} // namespace platform
