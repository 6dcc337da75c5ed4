# Writes the templates' English as a C++ table (resources/english_texts.h) from the translation
# source Qt compiles, packaging/translations/korvale_en.ts, so that a backend without Qt's
# translators (Win32) shows the same texts. Run as a script:
#   cmake -DSOURCE=korvale_en.ts -DOUTPUT=english_texts.cpp -P TranslationTable.cmake
# The .ts file is ours and regular: each <context> has a <name> and <message>s of one <source>
# and one <translation>; the five XML entities are the only escapes in it.
file(READ "${SOURCE}" ts)
# CMake splits lists at semicolons, which every entity ends in: they travel as a mark until
# the texts are taken out of the XML.
string(REPLACE ";" "@SEMICOLON@" ts "${ts}")

function(xml_text out text)
  string(REPLACE "@SEMICOLON@" ";" text "${text}")
  string(REPLACE "&lt;" "<" text "${text}")
  string(REPLACE "&gt;" ">" text "${text}")
  string(REPLACE "&quot;" "\"" text "${text}")
  string(REPLACE "&apos;" "'" text "${text}")
  string(REPLACE "&amp;" "&" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A C++ string literal of UTF-8 text: backslashes and quotes escaped.
function(cxx_literal out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(rows "")
set(count 0)
string(REGEX MATCHALL "<context>([^<]|<[^/]|</[^c])*</context>" contexts "${ts}")
foreach(context IN LISTS contexts)
  if(NOT context MATCHES "<name>([^<]*)</name>")
    message(FATAL_ERROR "${SOURCE}: a context without a name")
  endif()
  xml_text(name "${CMAKE_MATCH_1}")
  cxx_literal(name_literal "${name}")
  string(REGEX MATCHALL "<message>([^<]|<[^/]|</[^m])*</message>" messages "${context}")
  foreach(message IN LISTS messages)
    if(NOT message MATCHES "<source>([^<]*)</source>")
      message(FATAL_ERROR "${SOURCE}: a message of \"${name}\" without a source")
    endif()
    xml_text(source "${CMAKE_MATCH_1}")
    if(NOT message MATCHES "<translation>([^<]*)</translation>")
      message(FATAL_ERROR "${SOURCE}: \"${source}\" in \"${name}\" has no finished translation")
    endif()
    xml_text(translation "${CMAKE_MATCH_1}")
    cxx_literal(source_literal "${source}")
    cxx_literal(translation_literal "${translation}")
    string(APPEND rows "    {${name_literal}, ${source_literal}, ${translation_literal}},\n")
    math(EXPR count "${count} + 1")
  endforeach()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${SOURCE}: no translations found")
endif()

file(WRITE "${OUTPUT}.new" "// Made by cmake/TranslationTable.cmake from ${SOURCE}; do not edit.
#include \"resources/english_texts.h\"

namespace resources {

namespace {

const platform::TemplateText EnglishTexts[] = {
${rows}};

} // namespace

std::span<const platform::TemplateText> EnglishTemplateTexts() { return EnglishTexts; }

} // namespace resources
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
