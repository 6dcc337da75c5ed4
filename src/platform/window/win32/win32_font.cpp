// Fonts as gdi32 makes them.
#include "platform/window/window.h"

#include <new>
// After our headers: the system's macros share the names (and the values) of our constants,
// so from here on the system's spelling is the one in use.
#include <windows.h>

namespace platform {

FontHandle CreateFixedPitchFont()
{
    // Height 0 and no face name: the system picks its default fixed-pitch face at its default height.
    const HFONT font = CreateFontW(0, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, nullptr);
    if (font == nullptr)
        return nullptr;
    FontHandle handle = new (std::nothrow) Font{true, font};
    if (handle == nullptr)
        DeleteObject(font);
    return handle;
}

void DeleteFont(FontHandle font)
{
    if (font != nullptr && font->systemFont != nullptr)
        DeleteObject(static_cast<HFONT>(font->systemFont));
    delete font;
}

} // namespace platform
