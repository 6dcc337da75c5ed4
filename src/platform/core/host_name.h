// This machine's name on the network.
#pragma once

#include <string>

namespace platform {

// The host name; "localhost" when the system has none.
std::string HostName();

} // namespace platform
