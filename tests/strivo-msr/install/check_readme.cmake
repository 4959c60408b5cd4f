# Checks that the README quotes the library example word for word:
#   cmake -DREADME=<README.md> -DEXAMPLE=<readme_example.cpp> -P check_readme.cmake
file(READ ${README} readme)
file(READ ${EXAMPLE} example)
string(FIND "${readme}" "```cpp\n${example}```\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md does not quote ${EXAMPLE} as a ```cpp block word for word; copy the file into the README's \"Use the reader library\" section")
endif()
