# Tests of the Windows cross build: GoogleTest built from Debian's source package, and every test
# program run under Wine in a prefix of the build tree's own (created on first use).
set(ZAZA_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZAZA_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

find_program(ZAZA_WINEBOOT wineboot REQUIRED)
find_program(ZAZA_WINESERVER wineserver REQUIRED)
set(ZAZA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(ZAZA_WINE_HOME ${CMAKE_BINARY_DIR}/wine-home)
# The runner every Windows program of this build is started through (CTest, scripts).
set(ZAZA_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run.sh)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${ZAZA_WINE_RUN}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZAZA_WINE_RUN})
