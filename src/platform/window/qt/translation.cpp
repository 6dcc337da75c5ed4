#include "platform/window/qt/translation.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>

namespace platform::qt {

namespace {

// Built by lrelease from packaging/translations/korvale_en.ts and embedded by the build.
const char* const EnglishTranslation = ":/translations/korvale_en.qm";

QString Translated(const char* kind, int templateId, const char* text)
{
    const QByteArray context = QByteArray(kind) + ' ' + QByteArray::number(templateId);
    return QCoreApplication::translate(context.constData(), text);
}

} // namespace

Language UserLanguage(std::optional<Language> chosen)
{
    const char* const languageVariable = std::getenv("LANGUAGE");
    return ChooseLanguage(chosen, languageVariable != nullptr ? languageVariable : "",
                          QLocale::system().name().toStdString());
}

TemplateTranslation::TemplateTranslation(Language language) : language_(language)
{
    if (language != Language::English)
        return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QString::fromLatin1(EnglishTranslation))
        && QCoreApplication::installTranslator(translator.get()))
        translator_ = std::move(translator);
}

TemplateTranslation::~TemplateTranslation()
{
    if (translator_ != nullptr)
        QCoreApplication::removeTranslator(translator_.get());
}

QString DialogText(const DialogTemplate& dialog, const char* text) { return Translated("dialog", dialog.id, text); }

QString MenuText(const MenuTemplate& menu, const char* text) { return Translated("menu", menu.id, text); }

} // namespace platform::qt
