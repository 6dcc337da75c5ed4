// What a program of the graphical subsystem (korvale.exe) says before or instead of its window:
// its help, its version, a usage error. Such a program has no console of its own, so the text
// goes where the user who started it looks: to its standard stream when it was given one (a
// pipe, a file), else to the console of the program that started it (a command prompt), else
// into a message box. And the language the user reads.
#pragma once

#include "platform/window/language.h"

#include <optional>
#include <string_view>

namespace platform::win32 {

// UTF-8 text of whole lines; `error`: it is an error's (standard error, the box's warning icon).
void ShowProgramText(std::string_view text, bool error);

// The language chosen, else the user's interface language (GetUserDefaultUILanguage): Chinese
// for any Chinese, English for any other.
Language UserLanguage(std::optional<Language> chosen);

} // namespace platform::win32
