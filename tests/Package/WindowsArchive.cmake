# The Windows build's cpack archive: one folder holding the uninstaller, the Update library, its
# import library, headers, CMake package and pkg-config file.
#   cmake -DBINARY_DIR=<build/mingw> -DWORK_DIR=<scratch> -DCPACK=<cpack> -P WindowsArchive.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
execute_process(COMMAND ${CPACK} -B ${WORK_DIR}/dist WORKING_DIRECTORY ${BINARY_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()
file(GLOB archives ${WORK_DIR}/dist/ZazaZivezuva-*-win32.zip)
list(LENGTH archives count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one ZazaZivezuva-*-win32.zip, found: ${archives}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archives} WORKING_DIRECTORY ${WORK_DIR}/unpacked
                RESULT_VARIABLE result)
file(GLOB top RELATIVE ${WORK_DIR}/unpacked ${WORK_DIR}/unpacked/*)
if(NOT result EQUAL 0 OR NOT top MATCHES "^ZazaZivezuva-[^;]*-win32$")
  message(FATAL_ERROR "the archive does not unpack into one folder: ${top}")
endif()
set(missing)
foreach(file bin/Uninstall.exe bin/Update.dll lib/libUpdate.dll.a include/ZazaUpdate/HttpManager.h
             lib/cmake/ZazaUpdate/ZazaUpdateConfig.cmake lib/pkgconfig/zaza-update.pc)
  if(NOT EXISTS ${WORK_DIR}/unpacked/${top}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
file(GLOB_RECURSE present RELATIVE ${WORK_DIR}/unpacked/${top} ${WORK_DIR}/unpacked/${top}/*)
if(missing)
  message(FATAL_ERROR "missing from the archive: ${missing}\nit holds: ${present}")
endif()
# Nothing of the Linux installer's folder belongs in it.
if(present MATCHES "Resources/|7z\\.dll")
  message(FATAL_ERROR "the installer's folder leaked into the archive: ${present}")
endif()
message(STATUS "archive ${archives}: ${present}")
