# Checks every #include "…" below SOURCE (src/) against the layer map LAYERS (layers.txt, written
# by the build from each layer's declared uses): a file may include its own layer's headers and
# those of the layers its layer uses, nothing else. This also catches what the build cannot: a
# header that includes a layer its own layer does not use, while every source that includes it
# happens to link that layer. Prints each wrong include and fails.
#
#   cmake -DSOURCE=src -DLAYERS=build/default/layers.txt -P cmake/CheckIncludes.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE OR NOT LAYERS)
  message(FATAL_ERROR "usage: cmake -DSOURCE=DIR -DLAYERS=FILE -P CheckIncludes.cmake")
endif()

get_filename_component(SOURCE ${SOURCE} ABSOLUTE)
file(STRINGS ${LAYERS} lines)
set(known "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([^:]+):(.*)$" ignored "${line}")
  set(layer ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" uses)
  string(REPLACE " " ";" uses "${uses}")
  list(APPEND known ${layer})
  set(allowed_${layer} ${layer} ${uses})
endforeach()

# The layer a path below src/ belongs to: its first folder, or its first two below platform/.
function(layer_of path result)
  string(REGEX MATCH "^(platform/[^/]+|[^/]+)/" ignored "${path}")
  set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/*.h ${SOURCE}/*.cpp)
set(wrong 0)
foreach(file IN LISTS files)
  layer_of(${file} layer)
  if(NOT layer IN_LIST known)
    message("${file}: its folder is no layer of the build")
    math(EXPR wrong "${wrong} + 1")
    continue()
  endif()
  file(STRINGS ${SOURCE}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${include}")
    layer_of(${included} target)
    if(NOT target IN_LIST allowed_${layer})
      if(target STREQUAL "")
        set(why "not a path from src/")
      else()
        set(why "${layer} does not use ${target}")
      endif()
      message("${file}: #include \"${included}\": ${why}")
      math(EXPR wrong "${wrong} + 1")
    endif()
  endforeach()
endforeach()
list(LENGTH files count)
if(wrong GREATER 0)
  message(FATAL_ERROR "${wrong} include(s) outside the layers' uses (the uses are declared in each layer's CMakeLists.txt)")
endif()
message("the includes of ${count} files keep to the layers' uses")
