# korvale_install_program(TARGET SUMMARY [WINDOWS_DESCRIPTION TEXT]): installs the program
# TARGET and registers it for the packaging (packaging/CMakeLists.txt): its man page
# (packaging/man/TARGET.1, whose NAME line must be the one-line SUMMARY) and its bash
# completion. On Windows the program carries its manifest and version resource
# (cmake/KorvaleWindowsResources.cmake), whose description is TEXT where the Windows build
# does not do all that SUMMARY says, else SUMMARY.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/KorvaleWindowsResources.cmake)
# Directories the install creates get the usual modes, whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

function(korvale_install_program target summary)
  cmake_parse_arguments(ARG "" "WINDOWS_DESCRIPTION" "" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY KORVALE_PROGRAMS ${target})
  set_property(GLOBAL PROPERTY KORVALE_SUMMARY_${target} "${summary}")
  if(WIN32)
    set(description "${summary}")
    if(ARG_WINDOWS_DESCRIPTION)
      set(description "${ARG_WINDOWS_DESCRIPTION}")
    endif()
    set_property(GLOBAL PROPERTY KORVALE_DESCRIPTION_${target} "${description}")
    get_target_property(window ${target} WIN32_EXECUTABLE)
    set(kind)
    if(window)
      set(kind WINDOW)
    endif()
    korvale_windows_resources(${target} "${description}" ${kind})
  endif()
endfunction()
