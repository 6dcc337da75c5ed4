// UDP audio is not in the Windows build (it has no Winsock layer): every address is refused,
// as a usage error, saying so.
#include "platform/audio/udp/udp_audio.h"

namespace platform {

std::string UdpAddressError(const std::string& address)
{
    return "cannot listen on udp:" + address
        + ": UDP audio is read only by the Linux build; on Windows, send the audio to a wave-input device "
          "(a virtual cable) and decode that (wavein:N)";
}

std::unique_ptr<RecordingSource> OpenUdpSource(const std::string& address, std::uint32_t, const RecordingOptions&,
                                               std::shared_ptr<UdpNotices>, std::string& error)
{
    error = UdpAddressError(address);
    return nullptr;
}

} // namespace platform
