# The layers of src/: each folder (each service of platform/) is a static library that exposes
# only its own headers and links only the layers it may use. A layer's include directory holds
# nothing but a link to its own folder, so an include of a layer that the target does not link
# (itself or through the layers it uses) is not found and fails the build. The uses declared
# here are also written to ${CMAKE_BINARY_DIR}/layers.txt, from which the include check
# (cmake/CheckIncludes.cmake) takes what each layer may include directly.
#
#   korvale_layer(USES layer... [USES_PRIVATELY layer...] [LIBRARIES ...] [PRIVATE_LIBRARIES ...])
#
# called in the layer's own folder; the layer is that folder below src/ ("analysis",
# "platform/audio"), its target korvale_<layer with / as _> (korvale_platform_audio). USES are
# the layers its headers include, USES_PRIVATELY those only its sources include.
function(korvale_layer_target layer result)
  string(REPLACE "/" "_" name "${layer}")
  set(${result} korvale_${name} PARENT_SCOPE)
endfunction()

function(korvale_layer)
  cmake_parse_arguments(ARG "" "" "USES;USES_PRIVATELY;LIBRARIES;PRIVATE_LIBRARIES" ${ARGN})
  file(RELATIVE_PATH layer ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  korvale_layer_target(${layer} target)
  add_library(${target} STATIC)

  set(root ${CMAKE_BINARY_DIR}/layers/${layer}/include)
  get_filename_component(parent ${root}/${layer} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${layer} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})

  foreach(used IN LISTS ARG_USES)
    korvale_layer_target(${used} usedTarget)
    target_link_libraries(${target} PUBLIC ${usedTarget})
  endforeach()
  foreach(used IN LISTS ARG_USES_PRIVATELY)
    korvale_layer_target(${used} usedTarget)
    target_link_libraries(${target} PRIVATE ${usedTarget})
  endforeach()
  target_link_libraries(${target} PUBLIC ${ARG_LIBRARIES} PRIVATE ${ARG_PRIVATE_LIBRARIES})

  list(JOIN ARG_USES " " uses)
  list(JOIN ARG_USES_PRIVATELY " " usesPrivately)
  set_property(GLOBAL APPEND PROPERTY KORVALE_LAYERS "${layer}: ${uses} ${usesPrivately}")
endfunction()

# After every layer is declared: the map the include check reads.
function(korvale_write_layer_map)
  get_property(layers GLOBAL PROPERTY KORVALE_LAYERS)
  list(JOIN layers "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/layers.txt "${text}\n")
endfunction()
