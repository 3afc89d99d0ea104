# Build switches shared by every folder.
option(ZAZA_BUILD_TESTS "Build the test suite" ON)
option(ZAZA_BUILD_BENCH "Build the benchmarks" ON)
option(ZAZA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# The archive layer's workers share state: ThreadSanitizer checks it (the tsan preset).
option(ZAZA_TSAN "Build with ThreadSanitizer" OFF)
# Only the archive layer and its libFuzzer target, instrumented (clang).
option(ZAZA_FUZZ "Build the archive fuzzer only" OFF)

# The Windows cross build takes its Qt from the static build scripts/build-qt-windows.sh makes once
# into a cache folder; without a finished one it makes the Qt-free parts only. The choice follows
# the folder at each configure (it is not kept in the cache), so a Qt finished later is picked up.
if(CMAKE_CROSSCOMPILING)
  if(DEFINED ENV{ZAZA_QT_WINDOWS} AND NOT "$ENV{ZAZA_QT_WINDOWS}" STREQUAL "")
    set(ZAZA_QT_WINDOWS "$ENV{ZAZA_QT_WINDOWS}")
  else()
    set(ZAZA_QT_WINDOWS "$ENV{HOME}/.cache/zaza/qt-5.15.8-mingw-i686")
  endif()
  if(EXISTS "${ZAZA_QT_WINDOWS}/.zaza-complete")
    set(ZAZA_WITH_QT ON)
    message(STATUS "Qt for Windows: ${ZAZA_QT_WINDOWS}")
    # Qt's package files lie outside the cross compiler's root: searched there too.
    list(APPEND CMAKE_FIND_ROOT_PATH "${ZAZA_QT_WINDOWS}")
    set(Qt5_DIR "${ZAZA_QT_WINDOWS}/lib/cmake/Qt5" CACHE PATH "" FORCE)
  else()
    set(ZAZA_WITH_QT OFF)
    message(STATUS "No Qt for Windows in ${ZAZA_QT_WINDOWS}: ZazaZivezuvaInstall.exe and its tests "
                   "are left out (bash scripts/build-qt-windows.sh builds it once)")
  endif()
else()
  option(ZAZA_WITH_QT "Build the Qt installer" ON)
endif()
# The HTTP library (libcurl underneath on Linux); the installer itself does not need it.
option(ZAZA_WITH_UPDATE "Build the Update library" ON)

# Several checkouts of the tree share one compiler cache when ccache is there; paths are taken
# relative to the checkouts' common parent so that their objects match.
find_program(ZAZA_CCACHE ccache)
if(ZAZA_CCACHE AND NOT ZAZA_FUZZ)
  get_filename_component(_zaza_checkouts ${CMAKE_SOURCE_DIR} DIRECTORY)
  set(_zaza_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${_zaza_checkouts} CCACHE_NOHASHDIR=1 ${ZAZA_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_zaza_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_zaza_launcher})
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
endif()

if(ZAZA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ZAZA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(ZAZA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()

if(ZAZA_WITH_QT)
  set(CMAKE_AUTOMOC ON)
  find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Qml Quick Network)
  if(WIN32)
    include(ZazaStaticQt)
  endif()
endif()
find_package(Threads REQUIRED)

# The 7-Zip codec library is loaded at run time under the Windows name "7z.dll"; on Linux it is
# the 7z.so of Debian's p7zip-full, linked in beside each program. The Windows build makes its own
# from Debian's 7zip source package, once per build tree (with the 7-Zip command line the tests
# make archives with), and copies it beside each program.
if(WIN32)
  set(ZAZA_CODEC_DIR ${CMAKE_BINARY_DIR}/codec)
  set(ZAZA_CODEC_LIBRARY ${ZAZA_CODEC_DIR}/7z.dll)
  set(ZAZA_CODEC_COMMAND_LINE ${ZAZA_CODEC_DIR}/7z.exe)
  add_custom_command(OUTPUT ${ZAZA_CODEC_LIBRARY} ${ZAZA_CODEC_COMMAND_LINE}
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-7z-windows.sh ${ZAZA_CODEC_DIR}
    COMMENT "Building the Windows 7z.dll from Debian's 7zip sources (once)"
    USES_TERMINAL VERBATIM)
  add_custom_target(codec_library ALL DEPENDS ${ZAZA_CODEC_LIBRARY} ${ZAZA_CODEC_COMMAND_LINE})
else()
  find_file(ZAZA_CODEC_LIBRARY 7z.so PATHS /usr/lib/p7zip /usr/lib/7zip NO_DEFAULT_PATH)
  if(NOT ZAZA_CODEC_LIBRARY)
    message(WARNING "7z.so not found: install p7zip-full")
  endif()
endif()
# zaza_link_codec_library(<folder> [<file name> ...]): "7z.dll" (and on Windows further files
# of the codec folder, such as 7z.exe) beside the programs of <folder>.
function(zaza_link_codec_library dir)
  if(WIN32)
    set(files 7z.dll ${ARGN})
    set(commands)
    set(outputs)
    foreach(file IN LISTS files)
      list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZAZA_CODEC_DIR}/${file} ${dir}/${file})
      list(APPEND outputs ${dir}/${file})
    endforeach()
    string(MD5 id "${dir}")
    add_custom_target(codec_copy_${id} ALL ${commands} BYPRODUCTS ${outputs} VERBATIM)
    add_dependencies(codec_copy_${id} codec_library)
    set(ZAZA_CODEC_COPY_TARGET codec_copy_${id} PARENT_SCOPE)
  elseif(ZAZA_CODEC_LIBRARY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${ZAZA_CODEC_LIBRARY} ${dir}/7z.dll SYMBOLIC)
  endif()
endfunction()
