// The window's own texts in the user's language, through Qt's translators: a template's texts
// (caption, control texts, menu entries) are looked up under the template's context ("dialog 103",
// "menu 102") in the translations built from packaging/translations/. A text without a
// translation, and every text the program sets at run time, is shown as it is.
#pragma once

#include "platform/window/dialog_template.h"
#include "platform/window/language.h"

#include <QString>

#include <memory>
#include <optional>

class QTranslator;

namespace platform::qt {

// The language chosen, else from $LANGUAGE and the system locale (QLocale::system(): LC_ALL,
// LC_MESSAGES, LANG).
Language UserLanguage(std::optional<Language> chosen);

// While it lives, the templates' texts are shown in `language`: Chinese is the templates' own,
// English installs the embedded translation in the application (which must exist).
class TemplateTranslation {
public:
    explicit TemplateTranslation(Language language);
    ~TemplateTranslation();
    TemplateTranslation(const TemplateTranslation&) = delete;
    TemplateTranslation& operator=(const TemplateTranslation&) = delete;

    // False when the English translation could not be installed (the originals are shown).
    bool installed() const { return language_ == Language::Chinese || translator_ != nullptr; }

private:
    Language language_;
    std::unique_ptr<QTranslator> translator_;
};

// A template's UTF-8 text as the installed translations show it.
QString DialogText(const DialogTemplate& dialog, const char* text);
QString MenuText(const MenuTemplate& menu, const char* text);

} // namespace platform::qt
