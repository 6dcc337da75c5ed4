# cmake -DPAGE=FILE.1 -DPROGRAM=PATH -DSUMMARY=TEXT -DGROFF=PATH -P CheckManPage.cmake
# Checks a man page against its program: groff renders it without a single warning (-ww), it
# has the sections a Debian user looks for, its NAME line is the program's name and SUMMARY
# (the one it is installed with), its footer names the version the program's
# --version prints, and it names every long option the program's --help lists, so that an
# option added without its entry in the page fails the check.
foreach(variable IN ITEMS PAGE PROGRAM SUMMARY GROFF)
  if(NOT ${variable})
    message(FATAL_ERROR "CheckManPage.cmake needs -D${variable}=...")
  endif()
endforeach()
get_filename_component(page_name ${PAGE} NAME)

# -P-cbou: plain text, without the bold and underlining of a terminal.
execute_process(COMMAND ${GROFF} -ww -man -Tutf8 -P-cbou ${PAGE}
                RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${page_name}: groff -ww warns (exit ${result}):\n${warnings}")
endif()

set(missing)
foreach(section IN ITEMS NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES "SEE ALSO")
  if(NOT text MATCHES "(^|\n)${section}\n")
    list(APPEND missing "${section}")
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "${page_name}: no section ${missing}")
endif()

get_filename_component(program_name ${PROGRAM} NAME)
string(REPLACE "-" "\\-" name_line "${program_name}")
string(APPEND name_line " \\- ${SUMMARY}")
file(READ ${PAGE} source)
string(FIND "${source}" "\n${name_line}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${page_name}: no NAME line \"${name_line}\"")
endif()

# The program's help and version in the C locale, without a display (korvale is a Qt program).
set(ENV{LC_ALL} C)
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${PROGRAM} --version RESULT_VARIABLE result OUTPUT_VARIABLE version_line)
if(NOT result EQUAL 0 OR NOT version_line MATCHES "\\(KORVALE\\) v([0-9.]+)")
  message(FATAL_ERROR "${PROGRAM} --version gives no version (exit ${result}): ${version_line}")
endif()
set(version ${CMAKE_MATCH_1})
if(NOT text MATCHES "\nKORVALE ${version} ")
  message(FATAL_ERROR "${page_name}: the footer does not say KORVALE ${version}, the version of ${PROGRAM}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/HelpOptions.cmake)
korvale_help_options(${PROGRAM} options)
korvale_options_not_named("${text}" "${options}" missing)
if(missing)
  list(JOIN missing " " missing)
  message(FATAL_ERROR "${page_name}: names no ${missing}, which ${PROGRAM} --help lists")
endif()
list(LENGTH options count)
message("${page_name}: no groff warning, every section, version ${version}, all ${count} long options")
