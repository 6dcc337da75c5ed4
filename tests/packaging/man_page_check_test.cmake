# Copies of a good man page, each with one fault: the man page check must pass the page as it is
# and fail each copy with the reason. Each row: a name, the text replaced, its replacement and
# what the check must say.
set(faults
  "an option left out" "\\-\\-seed" "\\-\\-sead" "names no --seed"
  "a groff warning" ".SH SEE ALSO" ".XY\n.SH SEE ALSO" "groff -ww warns"
  "a section left out" ".SH EXAMPLES" ".SH SAMPLES" "no section EXAMPLES"
  "another version" "\"KORVALE " "\"KORVALE 0.9" "the footer does not say KORVALE"
  "another summary" "\\- write DTMF" "\\- write" "no NAME line")

function(run_check page result_variable output_variable)
  execute_process(COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DPROGRAM=${PROGRAM} "-DSUMMARY=${SUMMARY}" -DGROFF=${GROFF}
                          -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result_variable} ${result} PARENT_SCOPE)
  set(${output_variable} "${out}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/faulty_copies.cmake)
check_faulty_copies(${PAGE} "man page" run_check ${faults})
