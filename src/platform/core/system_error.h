// The operating system's own words for why a call failed.
#pragma once

#include <string>

namespace platform {

// The system's description of an errno value ("No space left on device").
std::string SystemErrorText(int error);

} // namespace platform
