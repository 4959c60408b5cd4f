# The install test, run by CTest with cmake -P:
#   -DBUILD_DIR=<the Strivo build>  -DSOURCE_DIR=<this folder>  -DWORK_DIR=<scratch>
#   -DCXX=<compiler>  -DGENERATOR=<generator>  [-DSANITIZE_FLAGS=<flags>]
# Installs the build into a scratch prefix, checks what the prefix holds,
# configures and builds this folder's programs against it with
# find_package(StrivoMsr), runs them, compiles the README example once more
# with the flags of pkg-config alone, and checks that the installed programs
# take the library's code from the shared library rather than holding a copy
# of their own. Any failure fails the test.

cmake_policy(VERSION 3.22)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "install test: ${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(run_out "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/run)
file(CHMOD ${WORK_DIR}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The prefix holds the library, its development link, headers, package and .pc.
file(GLOB_RECURSE pcs ${prefix}/*/pkgconfig/strivo-msr.pc)
if(NOT pcs)
  message(FATAL_ERROR "install test: strivo-msr.pc was not installed")
endif()
list(GET pcs 0 pc)
get_filename_component(pcdir ${pc} DIRECTORY)
get_filename_component(libdir ${pcdir} DIRECTORY)
foreach(file ${libdir}/libstrivo-msr.so ${libdir}/libstrivo-msr.so.1 ${libdir}/libstrivo-msr.so.1.0.0
        ${libdir}/cmake/StrivoMsr/StrivoMsrConfig.cmake ${libdir}/cmake/StrivoMsr/StrivoMsrConfigVersion.cmake)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "install test: ${file} was not installed")
  endif()
endforeach()

# The headers, both tiers, and no others: each compiles on its own, the
# typed Reader's in C++17, the automation tier's in C++20.
set(reader_headers msr/export.h msr/reader.h msr/simulated.h msr/opos_constants.h msr/msr_dispids.h
    msr/reader_activity.h)
set(automation_headers
    com/variant.h com/dispatch.h com/ui_thread.h com/class_table.h
    registry/registry_store.h registry/registrar.h
    msr/control_class.h msr/device_entries.h msr/service_factory.h msr/msr_service.h
    msr/simulated_reader.h msr/test_cards.h msr/claim_lock.h)
file(GLOB_RECURSE installed_headers RELATIVE ${prefix}/include/strivo ${prefix}/include/strivo/*)
set(expected_headers ${reader_headers} ${automation_headers})
list(SORT installed_headers)
list(SORT expected_headers)
if(NOT installed_headers STREQUAL expected_headers)
  message(FATAL_ERROR "install test: include/strivo holds\n  ${installed_headers}\nexpected\n  ${expected_headers}")
endif()
separate_arguments(san UNIX_COMMAND "${SANITIZE_FLAGS}")
foreach(header ${expected_headers})
  set(std c++20)
  if(header IN_LIST reader_headers)
    set(std c++17)
  endif()
  string(MAKE_C_IDENTIFIER ${header} unit)
  file(WRITE ${WORK_DIR}/headers/${unit}.cpp "#include <strivo/${header}>\n")
  run("compiling strivo/${header} alone" ${CXX} -std=${std} -Wall -Wextra -Werror -fsyntax-only
      -I${prefix}/include ${WORK_DIR}/headers/${unit}.cpp)
endforeach()

# The library names itself by its SONAME and keeps its symbols versioned.
run("readelf -d" readelf -d ${libdir}/libstrivo-msr.so.1)
if(NOT run_out MATCHES "Library soname: \\[libstrivo-msr\\.so\\.1\\]")
  message(FATAL_ERROR "install test: the library's SONAME is not libstrivo-msr.so.1:\n${run_out}")
endif()
run("objdump -T" objdump -T ${libdir}/libstrivo-msr.so.1)
string(REGEX MATCHALL "\n[^\n]* \\.text[^\n]*" text_syms "${run_out}")
foreach(line ${text_syms})
  if(NOT line MATCHES "STRIVO_MSR_1(\\.[12])? ")
    message(FATAL_ERROR "install test: a function leaves the library without a version node:${line}")
  endif()
endforeach()
# The functions added since STRIVO_MSR_1 carry the later node.
foreach(symbol _ZNK6strivo3msr6Reader8CardType _ZNK6strivo3msr6Reader16CardPropertyList
        _ZN6strivo3msr6Reader20RetrieveCardProperty)
  if(NOT run_out MATCHES "STRIVO_MSR_1\\.1 +${symbol}")
    message(FATAL_ERROR "install test: ${symbol} is not exported as STRIVO_MSR_1.1")
  endif()
endforeach()
foreach(symbol _ZNK6strivo3msr6Reader22CapStatisticsReporting _ZNK6strivo3msr6Reader19CapUpdateStatistics
        _ZN6strivo3msr6Reader18RetrieveStatistics _ZN6strivo3msr6Reader15ResetStatistics
        _ZN6strivo3msr6Reader16UpdateStatistics _ZN6strivo3msr13ActivityWatchC _ZN6strivo3msr13CaptureWriter5Lines
        _ZN6strivo3msr13DescribeBytes)
  if(NOT run_out MATCHES "STRIVO_MSR_1\\.2 +${symbol}")
    message(FATAL_ERROR "install test: ${symbol} is not exported as STRIVO_MSR_1.2")
  endif()
endforeach()
if(NOT run_out MATCHES "STRIVO_MSR_1\\.2 +_ZN6strivo3msr10SetLogSink")
  message(FATAL_ERROR "install test: strivo::msr::SetLogSink is not exported as STRIVO_MSR_1.2")
endif()
if(NOT run_out MATCHES "STRIVO_MSR_1 +_ZN6strivo3msr6Reader4OpenE")
  message(FATAL_ERROR "install test: strivo::msr::Reader::Open is not exported as STRIVO_MSR_1")
endif()
if(NOT run_out MATCHES "STRIVO_MSR_1 +_ZN3com10ClassTable8InstanceEv")
  message(FATAL_ERROR "install test: com::ClassTable::Instance is not exported as STRIVO_MSR_1")
endif()

# A program built with find_package(StrivoMsr).
set(flags)
if(SANITIZE_FLAGS)
  set(flags "-DCMAKE_CXX_FLAGS=${SANITIZE_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${SANITIZE_FLAGS}")
endif()
run("configuring against the prefix" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release ${flags})
run("building against the prefix" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
set(env ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${WORK_DIR}/run XDG_DATA_HOME=${WORK_DIR}/data)
run("swipe_check" ${env} ${WORK_DIR}/build/swipe_check)
message(STATUS "${run_out}")
run("automation_check" ${env} ${WORK_DIR}/build/automation_check)
message(STATUS "${run_out}")
run("readme_example" ${env} ${WORK_DIR}/build/readme_example)
if(NOT run_out STREQUAL "card 4111111111111111\n")
  message(FATAL_ERROR "install test: the README example printed \"${run_out}\"")
endif()

# The same example with pkg-config's flags alone.
run("pkg-config" ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pcdir} pkg-config --cflags --libs strivo-msr)
separate_arguments(pc_flags UNIX_COMMAND "${run_out}")
run("compiling with pkg-config's flags" ${CXX} -std=c++17 ${san} ${SOURCE_DIR}/readme_example.cpp ${pc_flags}
    -o ${WORK_DIR}/readme_example_pc)
run("readme_example built with pkg-config" ${env} LD_LIBRARY_PATH=${libdir} ${WORK_DIR}/readme_example_pc)

# The installed programs need the shared library and hold no copy of its
# code, so that its process-wide state (event queue, class and service
# tables, simulated readers) exists once.
foreach(program Strivo strivo-devices)
  set(exe ${prefix}/bin/${program})
  if(NOT EXISTS ${exe})
    continue()
  endif()
  run("readelf -d ${program}" readelf -d ${exe})
  if(NOT run_out MATCHES "Shared library: \\[libstrivo-msr\\.so\\.1\\]")
    message(FATAL_ERROR "install test: ${program} does not link libstrivo-msr.so.1")
  endif()
  run("nm ${program}" nm -C --defined-only ${exe})
  string(REGEX MATCHALL "[^\n]* [TtDdBb] (com|opos|reg|strivo::msr)::[^\n]*" copies "${run_out}")
  if(copies)
    message(FATAL_ERROR "install test: ${program} holds its own copy of library code:\n${copies}")
  endif()
endforeach()
message(STATUS "install test passed: ${prefix}")
