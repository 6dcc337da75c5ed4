// A build without a resampler (the Windows build: soxr is not available for it) decodes input
// at the capture rate only.
#include "platform/audio/recording/resampler.h"

#include "platform/core/crt.h"

#include <algorithm>

namespace platform {

std::unique_ptr<Resampler> CreateResampler(std::uint32_t fromRate, std::uint32_t toRate, std::string& error)
{
    const auto hertz = [](std::uint32_t rate) {
        return FormatInt(static_cast<int>(std::min(rate, 2147483647u))) + " Hz";
    };
    error = "this build has no resampler: it decodes input at " + hertz(toRate) + " only, not at " + hertz(fromRate);
    return nullptr;
}

} // namespace platform
