#include "platform/net/broker_client.h"

namespace platform {

std::string BrokerName(const BrokerAddress& address)
{
    const bool bracketed = address.host.find(':') != std::string::npos; // an IPv6 address
    const std::string host = bracketed ? "[" + address.host + "]" : address.host;
    return host + ":" + std::to_string(address.port);
}

} // namespace platform
