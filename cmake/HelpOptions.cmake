# A program's long options as its --help lists them, and which of them a text does not name:
# the pieces of the checks that hold documentation to the programs (CheckManPage.cmake,
# CheckReadmeOptions.cmake).
#   korvale_help_options(PROGRAM VARIABLE [EMULATOR COMMAND]) sets VARIABLE to the long options
#     (--rate, --log-dir ...) of PROGRAM --help, run in the C locale without a display, under
#     COMMAND where one is given (the Windows build's programs under scripts/wine-run); a
#     program that lists none fails the check.
#   korvale_options_not_named(TEXT OPTIONS VARIABLE) sets VARIABLE to those of OPTIONS that
#     TEXT does not name, each as a whole word.
function(korvale_help_options program variable)
  cmake_parse_arguments(ARG "" "EMULATOR" "" ${ARGN})
  set(ENV{LC_ALL} C)
  set(ENV{QT_QPA_PLATFORM} offscreen)
  execute_process(COMMAND ${ARG_EMULATOR} ${program} --help RESULT_VARIABLE result OUTPUT_VARIABLE help)
  string(REGEX MATCHALL "--[a-z][a-z0-9-]*" options "${help}")
  list(REMOVE_DUPLICATES options)
  if(NOT result EQUAL 0 OR NOT options)
    message(FATAL_ERROR "${program} --help lists no long option (exit ${result})")
  endif()
  set(${variable} ${options} PARENT_SCOPE)
endfunction()

function(korvale_options_not_named text options variable)
  set(missing)
  foreach(option IN LISTS options)
    if(NOT text MATCHES "${option}([^a-z0-9-]|$)")
      list(APPEND missing ${option})
    endif()
  endforeach()
  set(${variable} ${missing} PARENT_SCOPE)
endfunction()
