# spdlog for the Windows cross build: Debian's headers, used header-only (there is no mingw build
# of the library), over the header-only fmt.
include(${CMAKE_CURRENT_LIST_DIR}/fmtConfig.cmake)
if(NOT TARGET spdlog::spdlog)
  zaza_host_header_library(spdlog::spdlog spdlog spdlog.h)
  target_link_libraries(spdlog::spdlog INTERFACE fmt::fmt)
endif()
set(spdlog_FOUND TRUE)
