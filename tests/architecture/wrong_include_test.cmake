# A copy of src/ where the tone detector includes the main window, once from its source and
# once from its header: the include check must fail on each, naming the file and the reason.
foreach(file IN ITEMS analysis/tone_detector.cpp analysis/tone_detector.h)
  file(REMOVE_RECURSE ${SCRATCH})
  file(COPY ${SOURCE}/ DESTINATION ${SCRATCH})
  file(READ ${SCRATCH}/${file} text)
  file(WRITE ${SCRATCH}/${file} "#include \"ui/main_window.h\"\n${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${SCRATCH} -DLAYERS=${LAYERS} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a copy where ${file} includes ui/main_window.h:\n${out}")
  endif()
  string(FIND "${out}" "${file}: #include \"ui/main_window.h\": analysis does not use ui" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check failed without naming ${file} and its wrong include:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
message("the check refuses the main window's header in the analysis layer")
