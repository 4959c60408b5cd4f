# Shared compile settings and the helpers that every folder uses to declare
# its library, its programs and its tests.

set(STRIVO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
if(STRIVO_WERROR)
  list(APPEND STRIVO_WARNINGS -Werror)
endif()

if(STRIVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(strivo_settings target)
  target_compile_options(${target} PRIVATE ${STRIVO_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# strivo_library(name DIR dir [QT] [DEPS ...]): a static library of every
# .cpp in dir (not below it).
function(strivo_library name)
  cmake_parse_arguments(A "QT" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${A_DIR}/*.h)
  if(NOT srcs)
    # A folder still being written: keep its dependents configurable.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs} ${hdrs})
  strivo_settings(${name})
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)
endfunction()

# strivo_test(name DIR dir [GUI] DEPS ...): one GoogleTest program of every
# .cpp in dir, registered with CTest. GUI tests run on Qt's offscreen platform.
function(strivo_test name)
  cmake_parse_arguments(A "GUI" "DIR;TIMEOUT" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  strivo_settings(${name})
  # Tests reach the shared test helpers as "support/...".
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
  set(allowed strivo_msr_shared strivo_msr_internal test_com test_registry test_codec test_opos)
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
