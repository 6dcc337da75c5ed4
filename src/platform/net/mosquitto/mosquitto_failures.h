// Why connecting through libmosquitto failed, in words: the library's result codes with the
// errno or name-lookup code they leave, what an attempt that got no answer was waiting for, and
// TLS failures told as what they are from what the library logged (its own words and OpenSSL's
// reason) rather than from its result code, which varies with the moment the failure is seen.
#pragma once

#include "platform/net/broker_client.h"
#include "platform/net/mosquitto/mosquitto_link.h"

#include <string>

namespace platform {

// In each, `code` is the library's result and `number` the errno it left (MOSQ_ERR_ERRNO) or
// the getaddrinfo code (MOSQ_ERR_EAI).

// Why mosquitto_connect_async failed: the name lookup, the system, or the TLS set-up.
std::string DialFailure(int code, int number, const MosquittoLink& link, const BrokerAddress& address);

// Why the connection failed before the broker answered it.
std::string HandshakeFailure(int code, int number, const MosquittoLink& link, const BrokerAddress& address);

// Why a connection the broker had accepted was lost.
std::string LinkFailure(int code, int number, const MosquittoLink& link);

// What an attempt that got no answer was waiting for: the connection itself, or the broker's
// answer on a connection it accepted.
std::string HandshakeSilence(const MosquittoLink& link, const BrokerAddress& address);

// Why the connection failed before the broker answered, which the library does not report while
// TLS waits for its handshake: its first write takes the socket's error (ECONNREFUSED …) and is
// taken for one that would block. `seen` is the first connection error that the library's calls
// left in errno, the only trace of that error once a write has taken it. Empty while the
// connection stands or is under way.
std::string FailedConnection(const MosquittoLink& link, int seen, const BrokerAddress& address);

// Whether an errno is one that a connection's failure leaves.
bool IsConnectionError(int number);

} // namespace platform
