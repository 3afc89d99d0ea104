# zaza_package(<target> FOLDER <product folder> OUTPUT <zip> [DEPENDS <files or targets>...]
#              [UNINSTALLER <program>] [ALL])
#
# Builds the installer's product package from a product folder with the packaging tool
# (zaza-package): the folder's content, "Uninstall.exe" when the folder lacks one (this
# project's uninstaller unless UNINSTALLER names another) and a generated "Uninstall.xml".
# DEPENDS names what fills the folder, so that the package is made again when it changes.
# ZAZA_PACKAGE_TOOL names the tool: the target zaza_package, or the build machine's program in a
# cross build.
if(NOT ZAZA_PACKAGE_TOOL)
  set(ZAZA_PACKAGE_TOOL zaza_package)
endif()
function(zaza_package target)
  cmake_parse_arguments(P "ALL" "FOLDER;OUTPUT;UNINSTALLER" "DEPENDS" ${ARGN})
  if(NOT P_FOLDER OR NOT P_OUTPUT)
    message(FATAL_ERROR "zaza_package(${target}): FOLDER and OUTPUT are required")
  endif()
  if(NOT P_UNINSTALLER)
    set(P_UNINSTALLER $<TARGET_FILE:Uninstall>)
    list(APPEND P_DEPENDS Uninstall)
  endif()
  get_filename_component(output_dir "${P_OUTPUT}" DIRECTORY)
  add_custom_command(
    OUTPUT "${P_OUTPUT}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${output_dir}"
    COMMAND ${ZAZA_PACKAGE_TOOL} --uninstaller "${P_UNINSTALLER}" "${P_FOLDER}" "${P_OUTPUT}"
    DEPENDS ${ZAZA_PACKAGE_TOOL} ${P_DEPENDS}
    COMMENT "Packaging ${P_FOLDER}"
    VERBATIM)
  if(P_ALL)
    add_custom_target(${target} ALL DEPENDS "${P_OUTPUT}")
  else()
    add_custom_target(${target} DEPENDS "${P_OUTPUT}")
  endif()
endfunction()
