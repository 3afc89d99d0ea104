# fmt for the Windows cross build: Debian's headers, header-only.
include(${CMAKE_CURRENT_LIST_DIR}/HostHeaders.cmake)
if(NOT TARGET fmt::fmt)
  zaza_host_header_library(fmt::fmt fmt format.h)
  target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
endif()
set(fmt_FOUND TRUE)
