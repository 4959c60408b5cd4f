# Every program of the tree other than the reader library itself (the
# console, the dialog layer, the simulated reader's window, the tools, the
# benchmarks, the tests that link the shared library) takes from the library
# only the headers it installs: strivo/msr/*, strivo/com/*, strivo/registry/*.
# The library's inner headers (opos/codec, opos/services, opos/control,
# opos/facade, platform/com, platform/registry) are for the library and for
# the white-box tests that link its static copy.
#
#   cmake -DSOURCE_DIR=<tree> -P CheckLibraryIncludes.cmake
#       fails, naming file and line, when a program includes an inner header;
#   cmake -DSELF_TEST=ON -DWORK_DIR=<scratch> -P CheckLibraryIncludes.cmake
#       runs the check on a small made-up tree and fails unless it finds
#       exactly the faults planted there.

# The folders that may include inner headers: the library's own sources and
# the white-box tests.
set(inner_folders
    src/opos/codec src/opos/services src/opos/control src/opos/facade src/opos/include
    src/platform/com src/platform/registry
    tests/com tests/registry tests/codec tests/opos tests/fuzz)
set(inner_include_regex
    "^[ \t]*#[ \t]*include[ \t]*[\"<]((opos/(codec|services|control|facade))|(platform/(com|registry)))/[^\">]*[\">]")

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
    "bad|src/app/a.cpp|#include \"opos/control/msr_control.h\""
    "bad|src/console/b.h|#include \"platform/com/variant.h\""
    "bad|src/opos/tools/c.cpp|  #  include <opos/services/serial_reader.h>"
    "bad|bench/d.cpp|#include \"platform/registry/registry_file.h\""
    "bad|tests/console/e.cpp|#include \"opos/codec/card_parser.h\""
    "bad|src/opos/simwindow/f.h|#include \"opos/facade/event_count.h\""
    "good|src/app/g.cpp|#include \"strivo/com/variant.h\""
    "good|src/app/h.cpp|#include \"strivo/msr/device_entries.h\""
    "good|src/app/i.cpp|#include \"opos/simwindow/sim_reader_window.h\""
    "good|src/app/j.cpp|#include \"platform/ui/dialog.h\""
    "good|src/app/k.cpp|// #include \"opos/control/msr_control.h\" is not for programs"
    "good|src/opos/control/l.cpp|#include \"opos/control/msr_control.h\""
    "good|src/platform/registry/m.cpp|#include \"platform/registry/registry_file.h\""
    "good|tests/opos/n.cpp|#include \"opos/services/serial_reader.h\"")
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
