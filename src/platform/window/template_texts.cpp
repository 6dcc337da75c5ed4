#include "platform/window/template_texts.h"

namespace platform {

std::string DialogTextContext(const DialogTemplate& dialog) { return "dialog " + std::to_string(dialog.id); }

std::string MenuTextContext(const MenuTemplate& menu) { return "menu " + std::to_string(menu.id); }

const char* TranslatedTemplateText(std::span<const TemplateText> texts, std::string_view context, const char* text)
{
    for (const TemplateText& entry : texts)
        if (context == entry.context && std::string_view(text) == entry.source)
            return entry.translation;
    return text;
}

TranslatedDialogTemplate::TranslatedDialogTemplate(const DialogTemplate& original, std::span<const TemplateText> texts,
                                                   const char* fontFace)
    : controls_(original.controls.begin(), original.controls.end()), dialog_(original)
{
    const std::string context = DialogTextContext(original);
    for (ControlTemplate& control : controls_)
        control.text = TranslatedTemplateText(texts, context, control.text);
    dialog_.caption = TranslatedTemplateText(texts, context, original.caption);
    if (fontFace != nullptr)
        dialog_.fontFace = fontFace;
    dialog_.controls = controls_;
}

TranslatedMenuTemplate::TranslatedMenuTemplate(const MenuTemplate& original, std::span<const TemplateText> texts)
    : menu_(original)
{
    const std::string context = MenuTextContext(original);
    items_.reserve(original.popups.size());
    for (const MenuPopupTemplate& popup : original.popups) {
        std::vector<MenuItemTemplate>& items = items_.emplace_back(popup.items.begin(), popup.items.end());
        for (MenuItemTemplate& item : items)
            item.text = TranslatedTemplateText(texts, context, item.text);
        popups_.push_back({TranslatedTemplateText(texts, context, popup.text), items});
    }
    menu_.popups = popups_;
}

} // namespace platform
