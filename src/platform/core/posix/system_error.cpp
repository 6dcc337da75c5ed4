#include "platform/core/system_error.h"

#include <cstring>

namespace platform {

std::string SystemErrorText(int error)
{
    char buffer[256];
    // The GNU strerror_r, which may return a static text instead of filling the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

} // namespace platform
