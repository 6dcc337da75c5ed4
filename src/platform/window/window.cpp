#include "platform/window/window.h"

namespace platform {

bool PostMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    return window != nullptr && window->post(message, wParam, lParam);
}

std::string CutToBuffer(std::string_view text, std::size_t bufferSize)
{
    return bufferSize == 0 ? std::string() : std::string(text.substr(0, bufferSize - 1));
}

} // namespace platform
