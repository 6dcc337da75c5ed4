# Copies of README.txt, each with one fault in korvale-tone.exe's entry: the README check must
# pass the file as it is and fail each copy with the reason. Each row: a name, the text
# replaced, its replacement and what the check must say.
set(faults
  "an option left out" "--seed N" "--sead N" "names no --seed"
  "an option named only in another entry" "--rate HZ (-r): 4000" "-r: 4000" "names no --rate"
  "the entry left out" "\nkorvale-tone.exe\n" "\nkorvale-tone\n" "no entry for korvale-tone.exe"
  "the entry cut short" "\n      --format NAME (-f)" "\n--format NAME (-f)" "names no --format")

function(run_check readme result_variable output_variable)
  execute_process(COMMAND ${CMAKE_COMMAND} -DREADME=${readme} -DPROGRAM=${PROGRAM} -DEMULATOR=${EMULATOR}
                          -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result_variable} ${result} PARENT_SCOPE)
  set(${output_variable} "${out}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/../packaging/faulty_copies.cmake)
check_faulty_copies(${README} "README" run_check ${faults})
