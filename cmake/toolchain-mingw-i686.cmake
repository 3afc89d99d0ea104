# 32-bit Windows with Debian's mingw-w64 (posix threads variant); test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(_zaza_triplet i686-w64-mingw32)
set(CMAKE_C_COMPILER ${_zaza_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_zaza_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_zaza_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_zaza_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No exception crosses a DLL boundary (Update.dll reports failures by return value), so each
# module carries its own copy of the C++ runtime, libgcc and winpthread: nothing to ship beside.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs registered with CTest run through Wine.
find_program(ZAZA_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZAZA_WINE})
