# stage/: the folder a user starts the installer from, made of real files so that it can be
# copied or handed out as it is: the program, "7z.dll" (the codec library's own file) and
# Resources/ (window documents, images, locale files, the product package, and the fonts made by
# cmake/ZazaFonts.cmake in Resources/Fonts/). `cmake --install` lays out the same folder under the
# prefix (component Installer).
include(ZazaFonts)
zaza_link_codec_library(${ZAZA_BIN_DIR})
set(_stage_program ${ZAZA_STAGE_DIR}/$<TARGET_FILE_NAME:ZazaZivezuvaInstall>)
set(_stage_codec_commands)
if(ZAZA_CODEC_LIBRARY)
  # An older build tree may hold links here: removed first, never written through.
  set(_stage_codec_commands
    COMMAND ${CMAKE_COMMAND} -E rm -f ${ZAZA_STAGE_DIR}/7z.dll
    COMMAND ${CMAKE_COMMAND} -E copy ${ZAZA_CODEC_LIBRARY} ${ZAZA_STAGE_DIR}/7z.dll)
endif()
add_custom_target(stage ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZAZA_STAGE_DIR}/Resources
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/Resources ${ZAZA_STAGE_DIR}/Resources
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZAZA_SHIPPED_FONTS_DIR} ${ZAZA_STAGE_DIR}/Resources/Fonts
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_stage_program}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ZazaZivezuvaInstall> ${_stage_program}
  ${_stage_codec_commands}
  DEPENDS ZazaZivezuvaInstall
  COMMENT "Staging the installer in ${ZAZA_STAGE_DIR}"
  VERBATIM)
add_dependencies(stage shipped_fonts)
if(TARGET codec_library)
  add_dependencies(stage codec_library)  # the Windows build makes its 7z.dll first
endif()

install(TARGETS ZazaZivezuvaInstall RUNTIME DESTINATION . COMPONENT Installer)
if(ZAZA_CODEC_LIBRARY)
  install(FILES ${ZAZA_CODEC_LIBRARY} DESTINATION . RENAME 7z.dll COMPONENT Installer)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Resources/ DESTINATION Resources COMPONENT Installer)
install(DIRECTORY ${ZAZA_SHIPPED_FONTS_DIR}/ DESTINATION Resources/Fonts COMPONENT Installer)
