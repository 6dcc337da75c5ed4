// A template's texts in another language, for a backend that builds its dialogs and menus from
// the templates itself (Win32; Qt translates through its own translators). The translations are
// data: a table of (context, source, translation), the context naming the template as the
// translation source does ("dialog 103", "menu 102"), the source the template's own UTF-8 text.
#pragma once

#include "platform/window/dialog_template.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TemplateText {
    const char* context;
    const char* source;
    const char* translation;
};

// "dialog 103", "menu 102".
std::string DialogTextContext(const DialogTemplate& dialog);
std::string MenuTextContext(const MenuTemplate& menu);

// The translation of `text` under `context`; `text` itself when `texts` has none.
const char* TranslatedTemplateText(std::span<const TemplateText> texts, std::string_view context, const char* text);

// A dialog template with its caption and control texts translated, its font face replaced
// where one is given; everything else is the original's. It refers to `texts` and to the
// original's strings, which must outlive it.
class TranslatedDialogTemplate {
public:
    TranslatedDialogTemplate(const DialogTemplate& original, std::span<const TemplateText> texts,
                             const char* fontFace = nullptr);
    TranslatedDialogTemplate(const TranslatedDialogTemplate&) = delete;
    TranslatedDialogTemplate& operator=(const TranslatedDialogTemplate&) = delete;

    const DialogTemplate& dialog() const { return dialog_; }

private:
    std::vector<ControlTemplate> controls_;
    DialogTemplate dialog_;
};

// A menu template with its popups' and entries' texts translated.
class TranslatedMenuTemplate {
public:
    TranslatedMenuTemplate(const MenuTemplate& original, std::span<const TemplateText> texts);
    TranslatedMenuTemplate(const TranslatedMenuTemplate&) = delete;
    TranslatedMenuTemplate& operator=(const TranslatedMenuTemplate&) = delete;

    const MenuTemplate& menu() const { return menu_; }

private:
    std::vector<std::vector<MenuItemTemplate>> items_; // one list per popup
    std::vector<MenuPopupTemplate> popups_;
    MenuTemplate menu_;
};

} // namespace platform
