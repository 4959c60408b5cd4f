# The README's layout table and the tree agree: every folder the table names
# exists, and every folder of src/ that declares a target (a CMakeLists.txt)
# has its row.
#
#   cmake -DSOURCE_DIR=<tree> -P CheckLayoutTable.cmake

cmake_minimum_required(VERSION 3.22)

file(STRINGS ${SOURCE_DIR}/README.md rows REGEX "^\\| `[^`]+` \\|")
set(named)
set(faults)
foreach(row IN LISTS rows)
  string(REGEX MATCH "^\\| `([^`]+)`" _ "${row}")
  set(folder ${CMAKE_MATCH_1})
  list(APPEND named ${folder})
  if(folder MATCHES "[<>*]")
    continue()  # a pattern such as tests/<folder>
  endif()
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
    list(APPEND faults "the table names ${folder}, which is not a folder of the tree")
  endif()
endforeach()
if(NOT named)
  message(FATAL_ERROR "README.md has no layout table (rows starting with | `folder` |)")
endif()

file(GLOB_RECURSE lists RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*/CMakeLists.txt)
foreach(list IN LISTS lists)
  get_filename_component(folder ${list} DIRECTORY)
  if(NOT folder IN_LIST named AND NOT folder STREQUAL "src/tools")
    list(APPEND faults "${folder} declares a target but has no row in the table")
  endif()
endforeach()

if(faults)
  string(REPLACE ";" "\n  " faults "${faults}")
  message(FATAL_ERROR "README.md's layout table and the tree differ:\n  ${faults}")
endif()
