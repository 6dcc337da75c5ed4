// The system's own description of a Windows error code (GetLastError), for the Win32 backends.
#pragma once

#include <string>

namespace platform {

// "Access is denied", without the final full stop and line end.
std::string WindowsErrorText(unsigned long code);

} // namespace platform
