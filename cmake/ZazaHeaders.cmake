# Headers are included from the tree's root ("Platform/Paths.h"), yet a target sees only the
# folders of the targets it links: there is no include path to the whole tree. Each target that
# publishes headers gets a folder of its own in the build tree, include/<target>/, holding one
# link per published source folder (or file) at its path from the root, and that folder is the
# target's include path, handed on to whoever links it. A folder that includes a floor its target
# does not link fails to compile.

# zaza_header_folder(<out var> <name> <path from the root>...): makes include/<name>/ with the
# links and sets <out var> to it. For compiler calls outside the targets (build-machine tools).
function(zaza_header_folder out name)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${path})
      message(FATAL_ERROR "zaza_header_folder(${name}): no ${path} in the source tree")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# zaza_publish_headers(<target> <path from the root>...): the target's include path reaches the
# given folders (or files), for the target itself and for every target that links it.
function(zaza_publish_headers target)
  zaza_header_folder(root ${target} ${ARGN})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
  endif()
  # Installed targets (the Update library) must not hand the build tree on.
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${root}>)
endfunction()
