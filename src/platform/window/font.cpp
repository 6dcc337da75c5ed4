// Fonts where the window backend makes its own from the request (Qt, headless).
#include "platform/window/window.h"

#include <new>

namespace platform {

FontHandle CreateFixedPitchFont() { return new (std::nothrow) Font{true, nullptr}; }

void DeleteFont(FontHandle font) { delete font; }

} // namespace platform
