// The language of the window's own texts (captions, labels, menus): the templates' original
// Chinese, or English.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

enum class Language { Chinese, English };

// "zh" or "en", as the user names a language; nothing for any other text.
std::optional<Language> ParseLanguageName(std::string_view name);

// What the window speaks: the language chosen (--language) when there is one; else the first
// entry of LANGUAGE (colon-separated, "zh_CN:en") that is Chinese or English, English when a
// non-empty LANGUAGE names neither; else the locale's name ("zh_CN", "en_US.UTF-8", "C"). A
// Chinese name (zh, zh_TW, zh-Hans, ...) gives Chinese, any other English.
Language ChooseLanguage(std::optional<Language> chosen, std::string_view languageVariable, std::string_view localeName);

} // namespace platform
