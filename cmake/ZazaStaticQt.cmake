# The static Qt for Windows (scripts/build-qt-windows.sh). Its package files would link every
# plugin Qt has into each program that uses a module and import them behind its back (the QML
# debugger's too); the programs here import the ones they need themselves
# (Platform/Windows/Qt/StaticPlugins.cpp), so that automatic list is taken off the modules.
foreach(_zaza_module Core Gui Widgets Network Qml QmlModels Quick)
  if(TARGET Qt5::${_zaza_module})
    get_target_property(_zaza_links Qt5::${_zaza_module} INTERFACE_LINK_LIBRARIES)
    if(_zaza_links)
      list(FILTER _zaza_links EXCLUDE REGEX "QT_PLUGINS")
      set_property(TARGET Qt5::${_zaza_module} PROPERTY INTERFACE_LINK_LIBRARIES "${_zaza_links}")
    endif()
  endif()
endforeach()

# QML modules are no CMake targets: their static plugins and qmldir files by path.
get_filename_component(ZAZA_QT_PREFIX "${Qt5Core_DIR}/../../.." ABSOLUTE)
set(ZAZA_QT_QML_DIR "${ZAZA_QT_PREFIX}/qml")
