# korvale_install_program(TARGET SUMMARY): installs the program TARGET and registers it for the
# packaging (packaging/CMakeLists.txt): its man page (packaging/man/TARGET.1, whose NAME line
# must be the one-line SUMMARY) and its bash completion.
include(GNUInstallDirs)
# Directories the install creates get the usual modes, whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

function(korvale_install_program target summary)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY KORVALE_PROGRAMS ${target})
  set_property(GLOBAL PROPERTY KORVALE_SUMMARY_${target} "${summary}")
endfunction()
