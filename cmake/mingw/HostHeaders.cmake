# Header-only libraries of the host (Debian's /usr/include) for the Windows cross build. Only the
# library's own folder is exposed, never the rest of the host's /usr/include.
function(zaza_host_header_library target folder probe)
  if(TARGET ${target})
    return()
  endif()
  find_path(_zaza_${folder}_include ${folder}/${probe} PATHS /usr/include NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(dir ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${_zaza_${folder}_include}/${folder} ${dir}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${dir})
endfunction()
