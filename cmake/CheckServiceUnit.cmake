# cmake -DUNIT=FILE.service.in -DPROGRAM_DIR=DIR -DCONFIG_DIR=DIR -DMAN_DIR=DIR -DANALYZE=PATH
#       -DSCRATCH=DIR -P CheckServiceUnit.cmake
# Checks the service unit as systemd reads it: a copy whose ExecStart names the program built in
# PROGRAM_DIR and the settings file in CONFIG_DIR (the installed ones need not exist) passes
# `systemd-analyze verify`, its Documentation= man page found among the pages in MAN_DIR, and
# systemd has nothing to say about it, not even a warning it would ignore (an unknown key).
foreach(variable IN ITEMS UNIT PROGRAM_DIR CONFIG_DIR MAN_DIR ANALYZE SCRATCH)
  if(NOT ${variable})
    message(FATAL_ERROR "CheckServiceUnit.cmake needs -D${variable}=...")
  endif()
endforeach()
get_filename_component(unit_name ${UNIT} NAME_WLE)

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/man/man1)
file(GLOB pages ${MAN_DIR}/*.1.gz)
file(COPY ${pages} DESTINATION ${SCRATCH}/man/man1)
set(KORVALE_BINDIR ${PROGRAM_DIR})
set(KORVALE_CONFIG_DIR ${CONFIG_DIR})
configure_file(${UNIT} ${SCRATCH}/${unit_name} @ONLY)

execute_process(COMMAND ${CMAKE_COMMAND} -E env MANPATH=${SCRATCH}/man ${ANALYZE} verify --recursive-errors=no
                        ${SCRATCH}/${unit_name}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE said)
string(APPEND said "${out}")
# Only what is said of this unit: the system's own units are not ours to mend.
string(REGEX MATCHALL "[^\n]*${unit_name}[^\n]*" about "${said}")
if(NOT result EQUAL 0 OR about)
  message(FATAL_ERROR "systemd-analyze verify ${unit_name} (exit ${result}):\n${said}")
endif()
message(STATUS "${unit_name}: systemd-analyze verify has nothing to say")
