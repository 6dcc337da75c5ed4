// Modal dialogs from the system's dialog manager (user32), their drawing through gdi32.
// Everything but posting runs on the thread that runs the dialogs.
//
// The templates' texts are shown in the language the program chose: translated through a table
// of the templates' texts (template_texts.h), or the templates' own Chinese when it has none.
// The Chinese texts need a font that has their characters: the dialogs then take the first of
// the faces in ChineseFontFaces that the system has (the templates' face, MS Sans Serif, has
// none), and keep the templates' face when it has none of them. The English texts need no CJK
// font and keep the templates' face.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/template_texts.h"
#include "platform/window/win32/win32_dialog.h"

#include <span>
#include <string>

namespace platform::win32 {

// UTF-8 names, in the order tried: Windows' own Chinese faces, then those Wine finds through the
// host's fonts.
inline constexpr const char* ChineseFontFaces[] = {
    "SimSun", "Microsoft YaHei", "NSimSun", "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Droid Sans Fallback"};

// The first of `faces` the system has a font of; empty when it has none.
std::string FirstInstalledFontFace(std::span<const char* const> faces);

class Win32WindowSystem : public WindowSystem {
public:
    // `translation` empty: the templates' own texts.
    explicit Win32WindowSystem(std::span<const TemplateText> translation = {});

    std::intptr_t runModal(const DialogTemplate& dialog, const MenuTemplate* menu, WindowHandle owner,
                           DialogProc procedure, LParam initParam) override;

private:
    std::span<const TemplateText> translation_;
    std::string fontFace_; // empty: the templates' own
};

} // namespace platform::win32
