# korvale_windows_resources(TARGET DESCRIPTION [WINDOW]): embeds in the Windows program TARGET
# its manifest and version resource, from packaging/windows/program.manifest.in and
# program.rc.in, compiled by windres. Every program runs as the user who starts it
# (asInvoker) and is aware of each monitor's resolution (PerMonitorV2, else PerMonitor); its
# version is the project's, its description DESCRIPTION.
# WINDOW: a program with dialogs, whose controls are Common Controls 6 (the themed ones) and
# whose ANSI code page stays the system's: its texts are Windows-1252 bytes, as the system's
# own messages are on a western Windows. A console program gets UTF-8 as its ANSI code page,
# so that its arguments, the paths it opens and the system's messages come as UTF-8, as the
# rest of its text is.
set(KORVALE_WINDOWS_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR}/../packaging/windows)

function(korvale_windows_resources target description)
  cmake_parse_arguments(ARG "WINDOW" "" "" ${ARGN})
  set(PROGRAM ${target})
  set(DESCRIPTION "${description}")
  set(VERSION ${PROJECT_VERSION})
  foreach(part IN ITEMS MAJOR MINOR PATCH TWEAK)
    set(number ${PROJECT_VERSION_${part}})
    if(number STREQUAL "")
      set(number 0)
    endif()
    list(APPEND parts ${number})
  endforeach()
  list(JOIN parts "." VERSION_QUAD)
  list(JOIN parts "," VERSION_COMMAS)
  if(ARG_WINDOW)
    set(CODE_PAGE "")
    set(COMMON_CONTROLS [[
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                        processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>
]])
  else()
    set(CODE_PAGE "      <activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>\n")
    set(COMMON_CONTROLS "")
  endif()
  set(directory ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(MANIFEST ${directory}/${target}.exe.manifest)
  configure_file(${KORVALE_WINDOWS_RESOURCES_DIR}/program.manifest.in ${MANIFEST} @ONLY)
  configure_file(${KORVALE_WINDOWS_RESOURCES_DIR}/program.rc.in ${directory}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${directory}/${target}.rc)
  # windres reads the manifest by name: a change to it alone rebuilds the resources.
  set_source_files_properties(${directory}/${target}.rc PROPERTIES OBJECT_DEPENDS ${MANIFEST})
endfunction()
