# The fonts the installer ships in Resources/Fonts/: Debian's Noto and Droid fonts cut down to the
# characters its windows can show, so that every text is readable on a system that has none of
# the families the windows name first (a Windows without Nirmala UI or Leelawadee UI, a bare Wine
# prefix). The windows put them last in every language's font list (UI/View/WindowLanguage.cpp,
# which names the same families). Made again when the language table changes.
#   ZAZA_SHIPPED_FONTS_DIR  the folder of the made fonts and their licence texts
#   shipped_fonts           the target that makes them
find_program(ZAZA_PYFTSUBSET pyftsubset)
if(NOT ZAZA_PYFTSUBSET)
  message(FATAL_ERROR "pyftsubset not found: install the fonttools package (scripts/install-deps.sh)")
endif()
# The renaming step uses the same fontTools: the interpreter pyftsubset itself starts.
file(STRINGS ${ZAZA_PYFTSUBSET} _zaza_pyftsubset_start LIMIT_COUNT 1 REGEX "^#!")
string(REGEX REPLACE "^#! *([^ ]+).*" "\\1" ZAZA_FONT_PYTHON "${_zaza_pyftsubset_start}")

set(ZAZA_SHIPPED_FONTS_DIR ${CMAKE_BINARY_DIR}/shipped-fonts)
set(_zaza_table ${PROJECT_SOURCE_DIR}/Resources/Locale/zuvuririzerive.tsv)
# Besides the table's characters: ASCII and Latin-1 (paths, the digits and percent sign of the
# progress), and what the window documents spell as escapes or Qt adds: the title bar's glyphs
# (U+2013, U+2715), the custom button's arrows (U+2039, U+203A) and the ellipsis of a shortened
# path (U+2026); and the whole Thai block, as shaping splits SARA AM (U+0E33) into NIKHAHIT and
# SARA AA, which the table need not hold.
set(_zaza_unicodes "U+0020-007E,U+00A0-00FF,U+0E01-0E5B,U+2013,U+2026,U+2039,U+203A,U+2715")
set(_zaza_noto /usr/share/fonts/truetype/noto)
# Source file, shipped family, file name.
set(_zaza_fonts
  "${_zaza_noto}/NotoSans-Regular.ttf|Zaza Sans|ZazaSans-Regular.ttf"
  "${_zaza_noto}/NotoSansThai-Regular.ttf|Zaza Sans Thai|ZazaSansThai-Regular.ttf"
  "${_zaza_noto}/NotoSansDevanagari-Regular.ttf|Zaza Sans Devanagari|ZazaSansDevanagari-Regular.ttf"
  "${_zaza_noto}/NotoSansArabic-Regular.ttf|Zaza Sans Arabic|ZazaSansArabic-Regular.ttf"
  "${_zaza_noto}/NotoNastaliqUrdu-Regular.ttf|Zaza Nastaliq Urdu|ZazaNastaliqUrdu-Regular.ttf"
  "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf|Zaza Sans TC|ZazaSansTC-Regular.ttf"
  "${_zaza_noto}/NotoSansSymbols2-Regular.ttf|Zaza Symbols|ZazaSymbols-Regular.ttf")

set(_zaza_outputs)
foreach(entry IN LISTS _zaza_fonts)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 source)
  list(GET entry 1 family)
  list(GET entry 2 name)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${source} not found: install the fonts of scripts/install-deps.sh")
  endif()
  set(cut ${CMAKE_BINARY_DIR}/shipped-fonts-cut/${name})
  set(output ${ZAZA_SHIPPED_FONTS_DIR}/${name})
  # Every OpenType layout feature stays: Arabic, Urdu, Devanagari and Thai need theirs to shape.
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/shipped-fonts-cut
            ${ZAZA_SHIPPED_FONTS_DIR}
    COMMAND ${ZAZA_PYFTSUBSET} ${source} --text-file=${_zaza_table} --unicodes=${_zaza_unicodes}
            --layout-features=* --output-file=${cut}
    COMMAND ${ZAZA_FONT_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/fonts/RenameFamily.py ${cut} ${output}
            ${family}
    DEPENDS ${source} ${_zaza_table} ${PROJECT_SOURCE_DIR}/cmake/fonts/RenameFamily.py
    COMMENT "Cutting ${family} out of ${source}"
    VERBATIM)
  list(APPEND _zaza_outputs ${output})
endforeach()

# The licences as Debian ships them: the SIL Open Font License (Noto) and Apache-2.0 (Droid).
set(_zaza_licences ${ZAZA_SHIPPED_FONTS_DIR}/LICENSE-Noto.txt
  ${ZAZA_SHIPPED_FONTS_DIR}/LICENSE-Droid.txt ${ZAZA_SHIPPED_FONTS_DIR}/LICENSE-Apache-2.0.txt)
add_custom_command(OUTPUT ${_zaza_licences}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZAZA_SHIPPED_FONTS_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-noto-core/copyright
          ${ZAZA_SHIPPED_FONTS_DIR}/LICENSE-Noto.txt
  COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-droid-fallback/copyright
          ${ZAZA_SHIPPED_FONTS_DIR}/LICENSE-Droid.txt
  COMMAND ${CMAKE_COMMAND} -E copy /usr/share/common-licenses/Apache-2.0
          ${ZAZA_SHIPPED_FONTS_DIR}/LICENSE-Apache-2.0.txt
  DEPENDS /usr/share/doc/fonts-noto-core/copyright /usr/share/doc/fonts-droid-fallback/copyright
          /usr/share/common-licenses/Apache-2.0
  COMMENT "Copying the shipped fonts' licences"
  VERBATIM)
set(_zaza_notice ${ZAZA_SHIPPED_FONTS_DIR}/README.txt)
configure_file(${PROJECT_SOURCE_DIR}/cmake/fonts/README.txt ${_zaza_notice} COPYONLY)

add_custom_target(shipped_fonts DEPENDS ${_zaza_outputs} ${_zaza_licences})
