# Test helpers: every test executable lands in test-bin/ beside a "7z.dll", and runs with the
# offscreen Qt platform, software Quick rendering and a HOME of its own. In the Windows cross
# build the executables run under Wine (cmake/ZazaWine.cmake).
set(ZAZA_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/test-bin)
set(ZAZA_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${ZAZA_TEST_BIN_DIR} ${ZAZA_TEST_RUNTIME_DIR})
file(CHMOD ${ZAZA_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
if(WIN32)
  # Tests make archives with the 7-Zip command line, as on Linux.
  zaza_link_codec_library(${ZAZA_TEST_BIN_DIR} 7z.exe)
  # A test program built on its own brings them along.
  set(ZAZA_TEST_CODEC_TARGET ${ZAZA_CODEC_COPY_TARGET})
elseif(ZAZA_CODEC_LIBRARY)
  zaza_link_codec_library(${ZAZA_TEST_BIN_DIR})
endif()

if(CMAKE_CROSSCOMPILING)
  include(ZazaWine)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

set(ZAZA_SANITIZER_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp)

# Qt's offscreen platform on Windows takes its fonts from one folder (QT_QPA_FONTDIR), not from
# the system. The Windows tests give it an empty one: like a Windows that has none of the families
# the windows name first, they draw with the fonts the installer ships (Resources/Fonts/). The
# folder is named by its drive path: a path from the root would be looked for on the drive of the
# working folder, which the tests change (temporary folders are on C:).
if(WIN32 AND ZAZA_WITH_QT)
  set(_zaza_font_dir ${CMAKE_BINARY_DIR}/test-fonts)
  file(REMOVE_RECURSE ${_zaza_font_dir})
  file(MAKE_DIRECTORY ${_zaza_font_dir})
  set(ZAZA_TEST_FONT_DIR "Z:${_zaza_font_dir}")
endif()

# Environment of one test run; HOME is per test executable.
function(zaza_test_environment out name)
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  set(tmp ${CMAKE_BINARY_DIR}/test-tmp)
  file(MAKE_DIRECTORY ${home} ${tmp})
  set(vars
    "QT_QPA_PLATFORM=offscreen"
    "QT_QUICK_BACKEND=software"
    # Qt's messages on standard error also where Windows has no console for them.
    "QT_FORCE_STDERR_LOGGING=1"
    "XDG_RUNTIME_DIR=${ZAZA_TEST_RUNTIME_DIR}"
    # Named segments and locks derive from the temporary folder: builds side by side stay apart.
    "TMPDIR=${tmp}"
    "HOME=${home}"
    "XDG_CONFIG_HOME=${home}/.config"
    "XDG_DATA_HOME=${home}/.local/share"
    "ZAZA_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "ZAZA_BINARY_DIR=${CMAKE_BINARY_DIR}"
    "ZAZA_STAGE_DIR=${ZAZA_STAGE_DIR}"
    "LSAN_OPTIONS=suppressions=${ZAZA_SANITIZER_SUPPRESSIONS}:print_suppressions=0"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "TSAN_OPTIONS=second_deadlock_stack=1:exitcode=66")
  if(ZAZA_TEST_FONT_DIR)
    list(APPEND vars "QT_QPA_FONTDIR=${ZAZA_TEST_FONT_DIR}")
  endif()
  set(${out} "${vars}" PARENT_SCOPE)
endfunction()

# zaza_add_gtest(<target> SOURCES ... [LIBS ...] [TIMEOUT s] [PROPERTIES name value ...]
#                [LINUX_ONLY <Suite.Case> ...] [WINDOWS_PENDING <Suite.Case> ...])
# PROPERTIES are further CTest properties of every case (FIXTURES_REQUIRED, RUN_SERIAL, ...).
# LINUX_ONLY names cases about the Linux side of the platform (xdg-open, symbolic links, ...):
# the Windows build leaves them out. WINDOWS_PENDING names cases whose expectations were written
# for Linux and do not hold for the Windows program yet (native separators, the Windows default
# folder, fonts under Wine): left out there too until they are settled (README).
# Each case runs in a process of its own (tests may rely on fresh process state); in the cross
# build both the listing and the runs go through the target's emulator, Wine.
function(zaza_add_gtest target)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;PROPERTIES;LINUX_ONLY;WINDOWS_PENDING" ${ARGN})
  set(filter)
  if(WIN32 AND (T_LINUX_ONLY OR T_WINDOWS_PENDING))
    set(cases ${T_LINUX_ONLY} ${T_WINDOWS_PENDING})
    list(JOIN cases ":" cases)
    set(filter TEST_FILTER "-${cases}")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZAZA_TEST_BIN_DIR})
  # A test program reaches the headers of its own test folder.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  zaza_publish_headers(${target} ${folder})
  if(ZAZA_TEST_CODEC_TARGET)
    add_dependencies(${target} ${ZAZA_TEST_CODEC_TARGET})
  endif()
  zaza_test_environment(env ${target})
  # The list passes through three unquoted expansions on its way into the discovered tests' properties
  # (gtest_discover_tests, the generated include file, the test list script): escape it for each.
  string(REPLACE ";" [[\\\\\\\;]] env "${env}")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    ${filter}
    WORKING_DIRECTORY ${ZAZA_TEST_BIN_DIR}
    # Cases of one program share its HOME (and so its registry store): they take turns, while
    # different programs run side by side.
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT} RESOURCE_LOCK ${target}
               ${T_PROPERTIES}
    DISCOVERY_TIMEOUT 60)
endfunction()
