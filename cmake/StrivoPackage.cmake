# The Debian package, built by CPack from the install rules (cpack -G DEB in a
# build folder). Whatever the project installs is in the package; the
# dependencies are computed from the programs' shared libraries. One package
# holds the programs and the reader library with what building against it
# needs (headers, CMake package, pkg-config file): the console is the
# library's first user and ships with it.

set(CPACK_PACKAGE_NAME strivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Strivo developers")
set(CPACK_PACKAGE_CONTACT "The Strivo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # strivo_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no shared library brings in: the compose tables with which the
# keyboard-wedge reader finishes dead keys ('^' on a German reader). The
# keymaps themselves (xkb-data) come with libxkbcommon0.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-data")
# nlohmann-json (capture files) is header only and private to the library:
# needed to build the package (scripts/install-deps.sh), never at run time.
# libstrivo-msr.so.1 is a public library: the package says so (a shlibs
# file, so that other packages' dependencies on it are computed) and the
# dynamic linker's cache is refreshed when it comes and goes.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The long description; the summary above is its first line.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "Strivo takes a magnetic stripe reader through its OPOS life step by step\n"
       "(Open, Claim, CheckHealth, ClearInput, Release, Close), shows and changes\n"
       "the control's properties, shows swiped cards as raw tracks and parsed\n"
       "fields, and keeps a time-stamped test report. It comes with a simulated\n"
       "reader, drives serial / USB-CDC and keyboard-wedge readers, and installs\n"
       "a udev rule that gives the desktop user access to card readers.\n"
       "The reader library libstrivo-msr.so.1 (with its C++ headers, CMake\n"
       "package and pkg-config file) gives other programs the same readers.")
# udev reads the reader rule when the package comes and goes, and the
# dynamic linker's cache learns of the library (triggers).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/desktop/udev/postinst
    ${PROJECT_SOURCE_DIR}/desktop/udev/postrm
    ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
