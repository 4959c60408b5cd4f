# Every program of the tree other than the reader library itself (the
# console, the dialog layer, the simulated reader's window, the tools, the
# benchmarks, the tests that link the shared library) takes from the library
# only the headers it installs: strivo/msr/*, strivo/com/*, strivo/registry/*.
# The library's inner headers (src/strivo-msr/{com,registry,codec,readers,
# control,facade}) are for the library and for the white-box tests that link
# its static copy. The include paths already keep them out of reach; this
# check also catches a program that names one by its path in the tree
# ("../strivo-msr/control/msr_control.h").
#
#   cmake -DSOURCE_DIR=<tree> -P CheckLibraryIncludes.cmake
#       fails, naming file and line, when a program includes an inner header;
#   cmake -DSELF_TEST=ON -DWORK_DIR=<scratch> -P CheckLibraryIncludes.cmake
#       runs the check on a small made-up tree and fails unless it finds
#       exactly the faults planted there.

# The folders that may include inner headers: the library's own sources and
# the white-box tests.
set(inner_folders
    src/strivo-msr
    tests/strivo-msr/com tests/strivo-msr/registry tests/strivo-msr/codec tests/strivo-msr/control
    tests/strivo-msr/readers tests/strivo-msr/fuzz)
set(inner_include_regex
    "^[ \t]*#[ \t]*include[ \t]*[\"<]((.*src/|(\\.\\./)+)strivo-msr/(com|registry|codec|readers|control|facade)|(com|registry|codec|readers|control|facade))/[^\">]*[\">]")

# Sets out_var to the faults found under root, one "path:line: text" each.
function(find_inner_includes root out_var)
  file(GLOB_RECURSE sources RELATIVE ${root}
       ${root}/src/*.h ${root}/src/*.cpp ${root}/bench/*.h ${root}/bench/*.cpp
       ${root}/tests/*.h ${root}/tests/*.cpp ${root}/doc/*.h ${root}/doc/*.cpp)
  set(faults)
  foreach(source ${sources})
    set(inside FALSE)
    foreach(folder ${inner_folders})
      string(FIND "${source}" "${folder}/" at)
      if(at EQUAL 0)
        set(inside TRUE)
      endif()
    endforeach()
    if(inside)
      continue()
    endif()
    file(STRINGS ${root}/${source} lines REGEX "include")
    foreach(line IN LISTS lines)
      if(line MATCHES "${inner_include_regex}")
        string(STRIP "${line}" line)
        list(APPEND faults "${source}: ${line}")
      endif()
    endforeach()
  endforeach()
  set(${out_var} "${faults}" PARENT_SCOPE)
endfunction()

if(SELF_TEST)
  # Each file holds one include line; the ones named "bad" must be found.
  set(root ${WORK_DIR}/tree)
  file(REMOVE_RECURSE ${root})
  set(cases
    "bad|src/console/app/a.cpp|#include \"control/msr_control.h\""
    "bad|src/console/window/b.h|#include \"com/variant.h\""
    "bad|src/tools/strivo-swipe/c.cpp|  #  include <readers/serial_reader.h>"
    "bad|bench/d.cpp|#include \"../src/strivo-msr/registry/registry_file.h\""
    "bad|tests/console/window/e.cpp|#include \"../../../src/strivo-msr/codec/card_parser.h\""
    "bad|src/simwindow/f.h|#include \"../strivo-msr/facade/event_count.h\""
    "good|src/console/app/g.cpp|#include \"strivo/com/variant.h\""
    "good|src/console/app/h.cpp|#include \"strivo/msr/device_entries.h\""
    "good|src/console/app/i.cpp|#include \"simwindow/sim_reader_window.h\""
    "good|src/console/app/j.cpp|#include \"dialogkit/dialog.h\""
    "good|src/console/app/k.cpp|// #include \"control/msr_control.h\" is not for programs"
    "good|src/strivo-msr/control/l.cpp|#include \"control/msr_control.h\""
    "good|src/strivo-msr/registry/m.cpp|#include \"registry/registry_file.h\""
    "good|tests/strivo-msr/readers/n.cpp|#include \"readers/serial_reader.h\""
    "good|tests/console/app/o.h|#include \"strivo-msr/registry/temp_dir.h\"")
  set(expected)
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 verdict)
    list(GET fields 1 path)
    list(GET fields 2 text)
    file(WRITE ${root}/${path} "// made up\n${text}\nint x;\n")
    if(verdict STREQUAL "bad")
      string(STRIP "${text}" text)
      list(APPEND expected "${path}: ${text}")
    endif()
  endforeach()
  find_inner_includes(${root} found)
  list(SORT expected)
  list(SORT found)
  if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " found "${found}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(FATAL_ERROR "include check self-test: found\n  ${found}\nexpected\n  ${expected}")
  endif()
  return()
endif()

find_inner_includes(${SOURCE_DIR} faults)
if(faults)
  string(REPLACE ";" "\n  " faults "${faults}")
  message(FATAL_ERROR "These files include inner headers of the reader library; "
                      "a program takes only the installed ones (strivo/msr, strivo/com, strivo/registry):\n  ${faults}")
endif()
