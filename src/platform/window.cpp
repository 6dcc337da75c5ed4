#include "platform/window.h"

namespace platform {

bool PostMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    return window != nullptr && window->post(message, wParam, lParam);
}

} // namespace platform
