# What `cpack` hands out. Linux: a .tar.gz of the installer's folder (the stage/ layout:
# program, 7z.dll, Resources/). Windows cross build: a .zip of Uninstall.exe, Update.dll, its
# import library and the library's headers and CMake and pkg-config files.
if(WIN32)
  install(TARGETS Uninstall RUNTIME DESTINATION bin COMPONENT Uninstaller)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  set(CPACK_COMPONENTS_ALL Uninstaller Update Development)
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_COMPONENTS_ALL Installer)
endif()
set(CPACK_PACKAGE_NAME ZazaZivezuva)
set(CPACK_PACKAGE_VENDOR "Zaza Zivezuva")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Per-user installer of Zaza Zivezuva")
# One archive of the chosen components, unpacking into a folder named after it.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/dist)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
