// The templates' English: packaging/translations/korvale_en.ts, the source the Qt build compiles
// with lrelease, made into this table at build time (cmake/TranslationTable.cmake) for the
// backends that translate the templates themselves. One set of texts for both builds.
#pragma once

#include "platform/window/template_texts.h"

#include <span>

namespace resources {

std::span<const platform::TemplateText> EnglishTemplateTexts();

} // namespace resources
