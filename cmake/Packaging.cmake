# The library as a dependency of other projects, and the programs as
# packages. Included at the end of the top CMakeLists.txt, once every target
# is known.
#
# `cmake --install BUILD --prefix P` installs two components:
# - dev: the static libraries (qxsqlite3, qxplatform, the engine sqlcipher),
#   the public headers in P/include/qxsqlite3/ (the platform's in their
#   module folders, the engine's sqlite3.h beside them), the CMake package
#   P/lib/cmake/qxsqlite3/ with the target qx::sqlite3, and the pkg-config
#   file P/lib/pkgconfig/qxsqlite3.pc;
# - qxsql: the shell, P/bin/qxsql.
# The install rules sit beside each target; this file writes the package
# files that describe them. Neither the installer, Qt nor the tests are
# installed. On Linux, CPack makes a Debian package of each component
# (scripts/package.sh).
include(CMakePackageConfigHelpers)

set(QX_PACKAGE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qxsqlite3)
set(QX_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package-files)
set(QX_PACKAGE_SUMMARY "qx SQLite3: data access over an encrypted SQLite engine (SQLCipher)")

# What the exported targets link, found again where the package is used.
# Threads and zlib everywhere; the engine's OpenSSL and the text services'
# ICU on Linux (Windows has bcrypt and advapi32, which need no finding).
set(QX_PACKAGE_DEPENDENCIES "find_dependency(Threads)\nfind_dependency(ZLIB)")
if(WIN32)
  set(QX_PC_SYSTEM_LIBRARIES "-lz -lbcrypt -ladvapi32")
else()
  string(APPEND QX_PACKAGE_DEPENDENCIES
         "\nfind_dependency(OpenSSL COMPONENTS Crypto)\nfind_dependency(ICU COMPONENTS uc i18n)")
  set(QX_PC_SYSTEM_LIBRARIES "-lz -licui18n -licuuc -lcrypto -lpthread -ldl -lm")
endif()

install(EXPORT qxsqlite3Targets NAMESPACE qx:: DESTINATION ${QX_PACKAGE_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/qxsqlite3Config.cmake.in
                              ${QX_PACKAGE_FILES}/qxsqlite3Config.cmake
                              INSTALL_DESTINATION ${QX_PACKAGE_CMAKE_DIR})
# find_package(qxsqlite3 1.0) takes any 1.x at or above 1.0.
write_basic_package_version_file(${QX_PACKAGE_FILES}/qxsqlite3ConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${QX_PACKAGE_FILES}/qxsqlite3Config.cmake ${QX_PACKAGE_FILES}/qxsqlite3ConfigVersion.cmake
        DESTINATION ${QX_PACKAGE_CMAKE_DIR} COMPONENT dev)

# The pkg-config file: the engine's compile definitions as the target
# exports them, and a prefix relative to the file's own folder, so that an
# unpacked or moved tree works as well as an installed one.
get_target_property(QX_ENGINE_DEFINITIONS sqlcipher INTERFACE_COMPILE_DEFINITIONS)
list(TRANSFORM QX_ENGINE_DEFINITIONS PREPEND -D)
list(JOIN QX_ENGINE_DEFINITIONS " " QX_PC_DEFINITIONS)
file(RELATIVE_PATH QX_PC_PREFIX_FROM_PCDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" QX_PC_PREFIX_FROM_PCDIR "${QX_PC_PREFIX_FROM_PCDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/qxsqlite3.pc.in ${QX_PACKAGE_FILES}/qxsqlite3.pc @ONLY)
install(FILES ${QX_PACKAGE_FILES}/qxsqlite3.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

if(WIN32)
  # The Windows programs travel as zip archives (scripts/package.sh).
  return()
endif()

# Debian packages, one per component: qxsql (the shell) and qxsqlite3-dev
# (the library). The maintainer can be set for a release build.
set(QX_PACKAGE_MAINTAINER "QX sistemi" CACHE STRING "The Maintainer field of the Debian packages")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qxsqlite3)
set(CPACK_PACKAGE_VENDOR "QX sistemi")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL qxsql dev)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# The programs lose their debugging information; install(TARGETS) never
# strips a static library.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)

set(CPACK_DEBIAN_QXSQL_PACKAGE_NAME qxsql)
set(CPACK_DEBIAN_QXSQL_PACKAGE_SECTION database)
# dpkg-shlibdeps reads the shared libraries the program links (libc6,
# libstdc++6, libssl3, zlib1g, ICU, libedit2) and writes their packages.
set(CPACK_DEBIAN_QXSQL_PACKAGE_SHLIBDEPS ON)
string(CONCAT CPACK_COMPONENT_QXSQL_DESCRIPTION
       "SQL shell over the qx SQLite3 library\n"
       "qxsql opens an encrypted SQLite database (SQLCipher) and runs SQL and meta-commands on it,\n"
       "printing rows as text or JSON. qxsql --version names the engine it carries.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME qxsqlite3-dev)
# The static libraries link these systems' libraries: their -dev packages
# give the linker what it needs.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libssl-dev, zlib1g-dev, libicu-dev")
string(CONCAT CPACK_COMPONENT_DEV_DESCRIPTION
       "${QX_PACKAGE_SUMMARY}\n"
       "The static libraries of the qx SQLite3 library and of its engine (SQLCipher),\n"
       "the headers, a CMake package (find_package(qxsqlite3), target qx::sqlite3) and a pkg-config file.")
include(CPack)
