# The path by which a test starts one of the built programs, as a user would:
#   korvale_started_program(VARIABLE TARGET) sets VARIABLE to the program itself, or, in a
#     Linux cross build whose programs run under an emulator (the arm64 build under
#     qemu-aarch64), to a launcher script that runs it there. A test program, itself under the
#     emulator, cannot start a foreign program directly (the host's kernel has no handler for
#     it), but it can start the host's shell, which starts the emulator.
function(korvale_started_program variable target)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR OR WIN32)
    set(${variable} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
    return()
  endif()
  set(launcher ${CMAKE_BINARY_DIR}/launchers/${target})
  set(${variable} ${launcher} PARENT_SCOPE)
  get_property(made GLOBAL PROPERTY KORVALE_LAUNCHERS)
  if(target IN_LIST made)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY KORVALE_LAUNCHERS ${target})
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  file(GENERATE OUTPUT ${launcher} CONTENT "#!/bin/sh\nexec ${emulator} \"$<TARGET_FILE:${target}>\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
