# Fails when a file in src/core includes a folder above its own layer.
# Run as: cmake -DCORE_DIR=<src/core> -P layers_check.cmake
#
# The layers, bottom to top. A file may include its own folder and any folder
# listed before it.
set(LAYERS wire seams state image chips log link ops app)

if(NOT CORE_DIR)
  message(FATAL_ERROR "CORE_DIR is not set")
endif()

set(errors "")
file(GLOB_RECURSE sources RELATIVE ${CORE_DIR} ${CORE_DIR}/*.h ${CORE_DIR}/*.cpp)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  if(folder STREQUAL source)
    continue()  # files at the top of src/core belong to no layer
  endif()
  list(FIND LAYERS ${folder} own)
  if(own EQUAL -1)
    string(APPEND errors "\n  ${source}: folder '${folder}' has no layer; add it to LAYERS in tests/layers_check.cmake")
    continue()
  endif()
  file(STRINGS ${CORE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" target "${line}")
    list(FIND LAYERS ${target} rank)
    if(rank GREATER own)
      string(APPEND errors "\n  ${source}: includes \"${target}/\", a layer above '${folder}'")
    endif()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "Layer rule broken (bottom to top: ${LAYERS}):${errors}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files keep to the layers")
