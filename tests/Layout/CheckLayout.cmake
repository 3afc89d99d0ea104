# The source tree's structure, checked as text: each folder includes only its own floor and the
# floors below it, and only Platform/ asks which operating system it is built for.
#   cmake -DSOURCE_DIR=<tree> -P CheckLayout.cmake
# Fails with one line per offending include or conditional.

# What each folder may include besides itself, from the top floor down. The installer is App ->
# UI -> Install -> Archive/Locale/Log -> Framework -> Platform; the uninstaller sits beside the
# installation engine (each uses the other's journal or removal), the HTTP library and the
# packaging tool beside them. Folders not named here (tests, benchmarks, fuzzers) may use any
# floor.
set(_may_include_App       UI Install Uninstall Archive Locale Log Framework Platform)
set(_may_include_UI        Install Archive Locale Log Framework Platform)
set(_may_include_Install   Uninstall Archive Locale Log Framework Platform)
set(_may_include_Uninstall Install Archive Locale Log Framework Platform)
set(_may_include_Package   Install Uninstall Archive Framework Platform)
set(_may_include_Update    Platform)
set(_may_include_Archive   Framework Platform)
set(_may_include_Locale    Framework Platform)
set(_may_include_Log       Framework Platform)
set(_may_include_Framework Platform)
set(_may_include_Platform)
set(_floors App UI Install Uninstall Package Update Archive Locale Log Framework Platform)

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayout.cmake: SOURCE_DIR not set")
endif()

set(_faults "")
if(NOT IS_DIRECTORY ${SOURCE_DIR}/Platform)
  message(FATAL_ERROR "CheckLayout.cmake: no source tree at ${SOURCE_DIR}")
endif()
file(GLOB_RECURSE _sources RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES false
  ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.hpp ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.cc ${SOURCE_DIR}/*.c
  ${SOURCE_DIR}/*.in)
foreach(file IN LISTS _sources)
  if(file MATCHES "^build/|^\\.git/")
    continue()
  endif()
  string(REGEX MATCH "^[^/]+" top "${file}")
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*(include|if|ifdef|ifndef|elif)")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/")
      set(target "${CMAKE_MATCH_1}")
      if(NOT top IN_LIST _floors OR target STREQUAL top OR NOT target IN_LIST _floors)
        continue()
      endif()
      if(NOT target IN_LIST _may_include_${top})
        list(APPEND _faults "${file}: ${top}/ may not include ${target}/: ${line}")
      endif()
    elseif(line MATCHES "(_WIN32|_WIN64|__MINGW32__|__MINGW64__|_MSC_VER|__linux__|__unix__|__APPLE__)"
           AND NOT top STREQUAL "Platform")
      list(APPEND _faults "${file}: only Platform/ asks for the operating system: ${line}")
    endif()
  endforeach()
endforeach()

if(_faults)
  list(LENGTH _faults count)
  string(REPLACE ";" "\n" text "${_faults}")
  message(FATAL_ERROR "${count} layout fault(s):\n${text}")
endif()
message(STATUS "Layout: every include goes down, only Platform/ asks for the operating system")
