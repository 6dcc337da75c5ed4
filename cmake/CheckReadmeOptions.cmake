# cmake -DREADME=FILE -DPROGRAM=PATH [-DEMULATOR=COMMAND] -P CheckReadmeOptions.cmake
# Checks README.txt for Windows users (packaging/windows/README.txt) against a program: the
# program has an entry there (its file name alone on a line, the indented lines below it), and
# the entry names every long option the program's --help lists (run under EMULATOR), so that
# an option added without its line in README.txt fails the check.
foreach(variable IN ITEMS README PROGRAM)
  if(NOT ${variable})
    message(FATAL_ERROR "CheckReadmeOptions.cmake needs -D${variable}=...")
  endif()
endforeach()
get_filename_component(readme_name ${README} NAME)
get_filename_component(program_name ${PROGRAM} NAME)

file(READ ${README} text)
string(FIND "\n${text}" "\n${program_name}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${readme_name}: no entry for ${program_name} (its name alone on a line)")
endif()
string(LENGTH "${program_name}" length)
math(EXPR start "${at} + ${length} + 1")
string(SUBSTRING "${text}" ${start} -1 rest)
string(REGEX MATCH "^(\n| [^\n]*\n)*" entry "${rest}")

include(${CMAKE_CURRENT_LIST_DIR}/HelpOptions.cmake)
korvale_help_options(${PROGRAM} options EMULATOR ${EMULATOR})
korvale_options_not_named("${entry}" "${options}" missing)
if(missing)
  list(JOIN missing " " missing)
  message(FATAL_ERROR "${readme_name}: the entry for ${program_name} names no ${missing}, which its --help lists")
endif()
list(LENGTH options count)
message("${readme_name}: the entry for ${program_name} names all ${count} long options")
