# Copies of the service unit, each with one fault: the unit check must pass the unit as it is and
# fail each copy with systemd's reason. Each row: a name, the text replaced, its replacement and
# what the check must say.
set(faults
  "a misspelt key" "NoNewPrivileges=" "NoNewPrivilege=" "Unknown key"
  "a program that is not there" "/korvale-decode --config" "/korvale-decoder --config" "is not executable"
  "a man page that is not there" "man:korvale-decode(1)" "man:korvale-decoder(1)" "man korvale-decoder(1)"
  "a bad restart policy" "Restart=on-failure" "Restart=sometimes" "Failed to parse")

function(run_check unit result_variable output_variable)
  execute_process(COMMAND ${CMAKE_COMMAND} -DUNIT=${unit} -DPROGRAM_DIR=${PROGRAM_DIR} -DCONFIG_DIR=${CONFIG_DIR}
                          -DMAN_DIR=${MAN_DIR} -DANALYZE=${ANALYZE} -DSCRATCH=${SCRATCH}/check -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result_variable} ${result} PARENT_SCOPE)
  set(${output_variable} "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
get_filename_component(unit_name ${UNIT} NAME)
file(READ ${UNIT} good)
file(WRITE ${SCRATCH}/${unit_name} "${good}")
run_check(${SCRATCH}/${unit_name} result out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the check fails the unit as it is:\n${out}")
endif()

list(LENGTH faults length)
math(EXPR last "${length} - 1")
foreach(row RANGE 0 ${last} 4)
  math(EXPR at "${row} + 1")
  list(GET faults ${row} fault)
  list(GET faults ${at} old)
  math(EXPR at "${row} + 2")
  list(GET faults ${at} new)
  math(EXPR at "${row} + 3")
  list(GET faults ${at} reason)
  string(REPLACE "${old}" "${new}" text "${good}")
  if(text STREQUAL good)
    message(FATAL_ERROR "${fault}: \"${old}\" is not in ${unit_name}")
  endif()
  file(WRITE ${SCRATCH}/${unit_name} "${text}")
  run_check(${SCRATCH}/${unit_name} result out)
  if(result EQUAL 0)
    message(FATAL_ERROR "the check passes a unit with ${fault}:\n${out}")
  endif()
  string(FIND "${out}" "${reason}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the check fails a unit with ${fault} without saying \"${reason}\":\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
message("the service unit check refuses a unit with each fault")
