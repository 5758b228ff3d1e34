# Fails when a file in src/core includes a folder above its own layer.
# Run as: cmake -DCORE_DIR=<src/core> -P layers_check.cmake
#
# The layers, bottom to top. A file may include its own folder and any folder
# listed before it.
set(LAYERS wire seams state image chips log link ops app)

# Below ops the operator is not spoken to: no file of these layers names the
# prompter or the Controls record, so every service can be called with typed
# arguments by the window, the headless tool and the tests alike. (seams
# defines the prompter and state the Controls record and the Context that
# holds both; ops and app ask the operator and fill the controls.)
set(OPERATOR_FREE_LAYERS wire image chips log link)
set(OPERATOR_NAMES "(\\.prompter|Prompter|\\.controls|Controls|prompter\\.h|controls\\.h)([^A-Za-z0-9_]|$)")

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
  list(FIND OPERATOR_FREE_LAYERS ${folder} operatorFree)
  if(NOT operatorFree EQUAL -1)
    file(STRINGS ${CORE_DIR}/${source} operatorLines REGEX "${OPERATOR_NAMES}")
    if(operatorLines)
      string(APPEND errors "\n  ${source}: names the prompter or Controls below ops; ask in ops or app and pass the answer")
    endif()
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
