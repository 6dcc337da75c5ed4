#include "platform/window/win32/win32_window_system.h"

#include "platform/core/win32/wide_text.h"

#include <optional>

// After our headers: the system's macros share the names (and the values) of our constants.
#include <windows.h>

namespace platform::win32 {

namespace {

int CALLBACK NoteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0; // one is enough
}

bool HasFontFace(HDC screen, const char* face)
{
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    const std::wstring name = WideFromUtf8(face);
    if (name.size() >= LF_FACESIZE)
        return false;
    name.copy(wanted.lfFaceName, name.size());
    bool found = false;
    EnumFontFamiliesExW(screen, &wanted, NoteFamily, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

} // namespace

std::string FirstInstalledFontFace(std::span<const char* const> faces)
{
    const HDC screen = GetDC(nullptr);
    std::string first;
    for (const char* face : faces) {
        if (HasFontFace(screen, face)) {
            first = face;
            break;
        }
    }
    ReleaseDC(nullptr, screen);
    return first;
}

Win32WindowSystem::Win32WindowSystem(std::span<const TemplateText> translation)
    : translation_(translation), fontFace_(translation.empty() ? FirstInstalledFontFace(ChineseFontFaces) : "")
{
}

std::intptr_t Win32WindowSystem::runModal(const DialogTemplate& dialog, const MenuTemplate* menu, WindowHandle owner,
                                          DialogProc procedure, LParam initParam)
{
    const TranslatedDialogTemplate shown(dialog, translation_, fontFace_.empty() ? nullptr : fontFace_.c_str());
    std::optional<TranslatedMenuTemplate> shownMenu;
    if (menu != nullptr)
        shownMenu.emplace(*menu, translation_);
    Win32Dialog window(shown.dialog(), shownMenu ? &shownMenu->menu() : nullptr, dynamic_cast<Win32Dialog*>(owner),
                       procedure);
    return window.run(initParam);
}

} // namespace platform::win32
