// Builds without an MQTT library (Windows): there is no client, and publishing is refused.
#include "platform/net/broker_client.h"

namespace platform {

std::unique_ptr<BrokerClient> SystemBrokerClient() { return nullptr; }

std::string_view MissingBrokerClient()
{
    return "this build has no MQTT client (publishing to MQTT needs the Linux build)";
}

} // namespace platform
