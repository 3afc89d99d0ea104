# stage/: the folder a user starts the installer from. It holds the program, "7z.dll" and
# Resources/ (window documents, images, locale files, the product package).
zaza_link_codec_library(${ZAZA_BIN_DIR})
zaza_link_codec_library(${ZAZA_STAGE_DIR})
add_custom_target(stage ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZAZA_STAGE_DIR}/Resources
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/Resources ${ZAZA_STAGE_DIR}/Resources
  COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:ZazaZivezuvaInstall>
          ${ZAZA_STAGE_DIR}/$<TARGET_FILE_NAME:ZazaZivezuvaInstall>
  DEPENDS ZazaZivezuvaInstall
  COMMENT "Staging the installer in ${ZAZA_STAGE_DIR}"
  VERBATIM)
