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

include(${CMAKE_CURRENT_LIST_DIR}/faulty_copies.cmake)
check_faulty_copies(${UNIT} "service unit" run_check ${faults})
