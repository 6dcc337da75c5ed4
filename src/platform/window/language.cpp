#include "platform/window/language.h"

namespace platform {

namespace {

// The language a name such as "zh_CN.UTF-8@stroke", "zh-Hans" or "en" begins with.
std::optional<Language> NamedLanguage(std::string_view name)
{
    return ParseLanguageName(name.substr(0, name.find_first_of("_-.@")));
}

} // namespace

std::optional<Language> ParseLanguageName(std::string_view name)
{
    if (name == "zh")
        return Language::Chinese;
    if (name == "en")
        return Language::English;
    return std::nullopt;
}

Language ChooseLanguage(std::optional<Language> chosen, std::string_view languageVariable, std::string_view localeName)
{
    if (chosen)
        return *chosen;
    if (languageVariable.empty())
        return NamedLanguage(localeName) == Language::Chinese ? Language::Chinese : Language::English;
    while (!languageVariable.empty()) {
        const std::size_t end = languageVariable.find(':');
        if (const std::optional<Language> named = NamedLanguage(languageVariable.substr(0, end)))
            return *named;
        languageVariable = end == std::string_view::npos ? std::string_view{} : languageVariable.substr(end + 1);
    }
    return Language::English;
}

} // namespace platform
