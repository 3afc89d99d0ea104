# The packaging tools run on the build machine. The Windows cross build builds them from this
# same source tree with the build machine's compiler, in a tree of their own (host-tools/),
# without Qt: the packaging tool and the sample product's layout tool.
include(ExternalProject)
set(_zaza_host_dir ${CMAKE_BINARY_DIR}/host-tools)
set(ZAZA_PACKAGE_TOOL ${_zaza_host_dir}/bin/zaza-package)
set(ZAZA_PACKAGE_CONTENT_TOOL ${_zaza_host_dir}/package/programs/make_package_content)
ExternalProject_Add(host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${_zaza_host_dir}
  CMAKE_ARGS -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAZA_WITH_QT=OFF -DZAZA_WITH_UPDATE=OFF
             -DZAZA_BUILD_TESTS=OFF -DZAZA_BUILD_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${_zaza_host_dir} --target zaza_package make_package_content
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${ZAZA_PACKAGE_TOOL} ${ZAZA_PACKAGE_CONTENT_TOOL}
  USES_TERMINAL_BUILD ON)
