# Shared compile settings and the helpers with which every folder declares
# its target: one folder, one target (a library, a program or a test
# program). A helper stops the configuration when a folder it is given does
# not exist or holds no sources, so that a misspelt name never builds an
# empty target.
#
# Include paths follow the targets: a library's headers are included as
# "<folder>/<header>.h" (for example "dialogkit/dialog.h"), and the include
# path that makes this work holds a link named after the folder and nothing
# else. A target thus sees the headers of the targets it links and no other,
# and the compiler keeps the layers apart. The reader library is the one
# exception: its programs' headers sit under its own include/ root
# (strivo/msr, strivo/com, strivo/registry) as they are installed.

set(STRIVO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
if(STRIVO_WERROR)
  list(APPEND STRIVO_WARNINGS -Werror)
endif()

if(STRIVO_SANITIZE AND STRIVO_TSAN)
  message(FATAL_ERROR "STRIVO_SANITIZE and STRIVO_TSAN exclude each other: use one build folder for each")
endif()
if(STRIVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# ThreadSanitizer sees the reader library's threads (the device threads, the
# readers' threads) and the program's thread meet under the control's lock.
# Qt is not built with it, so only the library's own test programs are run
# this way (scripts/test.sh --tsan).
if(STRIVO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Programs land in one folder of the build tree, build/<kind>/bin.
set(STRIVO_PROGRAM_DIR ${PROJECT_BINARY_DIR}/bin)

function(strivo_settings target)
  target_compile_options(${target} PRIVATE ${STRIVO_WARNINGS})
endfunction()

# Sets out_var to the files matching each of patterns (relative to the
# current folder) and stops when one folder named in them is missing or a
# pattern finds nothing.
function(strivo_sources out_var)
  set(found)
  foreach(pattern ${ARGN})
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR}/${pattern} DIRECTORY)
    if(NOT IS_DIRECTORY ${folder})
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no folder ${folder} for '${pattern}'")
    endif()
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    if(NOT files)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: nothing matches '${pattern}'")
    endif()
    list(APPEND found ${files})
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# strivo_headers_as(target name): dependents of target include the headers
# of the current folder as "name/...".
function(strivo_headers_as target name)
  set(root ${PROJECT_BINARY_DIR}/include-roots/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# strivo_library(name [QT] [PARTS folder...] [EXCLUDE file...] DEPS ...): a
# static library of every .cpp and .h in the current folder, or in each of
# its PARTS folders when given, but the EXCLUDE files (a program's entry
# point beside the library it is made of); its headers are included as
# "<this folder's name>/...".
function(strivo_library name)
  cmake_parse_arguments(A "QT" "" "PARTS;EXCLUDE;DEPS" ${ARGN})
  if(A_PARTS)
    set(patterns)
    foreach(part ${A_PARTS})
      list(APPEND patterns ${part}/*.cpp)
    endforeach()
  else()
    set(patterns *.cpp)
  endif()
  strivo_sources(srcs ${patterns})
  foreach(file ${A_EXCLUDE})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no file ${file} to leave out")
    endif()
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs} ${hdrs})
  strivo_settings(${name})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  strivo_headers_as(${name} ${folder})
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)
endfunction()

# strivo_program(name SOURCES ... DEPS ...): a program of the package,
# built into build/<kind>/bin and installed into bin.
function(strivo_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  strivo_sources(srcs ${A_SOURCES})
  add_executable(${name} ${srcs})
  strivo_settings(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STRIVO_PROGRAM_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  install(TARGETS ${name})
endfunction()

# strivo_test(name DIR dir [GUI] [TIMEOUT s] DEPS ...): one GoogleTest
# program of every .cpp in dir, registered with CTest. GUI tests run on Qt's
# offscreen platform. Tests include the shared helpers as "support/..." and
# the helpers of another test folder by their path under tests/.
function(strivo_test name)
  cmake_parse_arguments(A "GUI" "DIR;TIMEOUT" "DEPS" ${ARGN})
  strivo_sources(srcs ${A_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  strivo_settings(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  if(A_GUI)
    target_link_libraries(${name} PRIVATE ${A_DEPS} strivo_testsupport GTest::gtest GTest::gmock Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest_main GTest::gmock)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${A_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Programs link the reader library as an outside program does, through
# Strivo::msr alone; its static copy (and the objects both are made of) is
# for the white-box tests of its inner pieces, named here. Called once all
# targets exist; stops the configuration naming the target that breaks this.
function(strivo_check_library_links)
  set(allowed strivo_msr strivo_msr_internal test_com test_registry test_codec test_control test_readers)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      if(target IN_LIST allowed)
        continue()
      endif()
      get_target_property(type ${target} TYPE)
      set(props INTERFACE_LINK_LIBRARIES)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        list(APPEND props LINK_LIBRARIES)
      endif()
      foreach(prop ${props})
        get_target_property(libs ${target} ${prop})
        if(libs MATCHES "strivo_msr_(internal|objects)")
          message(FATAL_ERROR "${target} links the reader library's static copy; "
                              "a program links Strivo::msr (white-box tests of the library excepted)")
        endif()
      endforeach()
    endforeach()
  endwhile()
endfunction()
