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

file(REMOVE_RECURSE ${SCRATCH})
get_filename_component(page_name ${PAGE} NAME)
file(READ ${PAGE} good)
file(WRITE ${SCRATCH}/${page_name} "${good}")
run_check(${SCRATCH}/${page_name} result out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the check fails the page as it is:\n${out}")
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
    message(FATAL_ERROR "${fault}: \"${old}\" is not in ${page_name}")
  endif()
  file(WRITE ${SCRATCH}/${page_name} "${text}")
  run_check(${SCRATCH}/${page_name} result out)
  if(result EQUAL 0)
    message(FATAL_ERROR "the check passes a page with ${fault}:\n${out}")
  endif()
  string(FIND "${out}" "${reason}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the check fails a page with ${fault} without saying \"${reason}\":\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
message("the man page check refuses a page with each fault")
