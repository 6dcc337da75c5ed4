#include "platform/window.h"

#include <new>

namespace platform {

bool PostMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    return window != nullptr && window->post(message, wParam, lParam);
}

FontHandle CreateFixedPitchFont() { return new (std::nothrow) Font{true}; }

void DeleteFont(FontHandle font) { delete font; }

} // namespace platform
