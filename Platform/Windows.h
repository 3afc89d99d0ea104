// The one header through which the system reaches the operating system.
//
// On Windows it is the SDK. Elsewhere it declares the same names and Platform/Unix implements
// the subset the system calls, with the Windows semantics the callers rely on (last-error values,
// code pages, handles). Code outside Platform/ never tests for the operating system itself.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <oleauto.h>
#include <propidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <wininet.h>
#include <io.h>
#include <direct.h>
#include <fcntl.h>
#include <share.h>
#include <stdio.h>
#include <sys/stat.h>
#else
#include "Platform/Unix/Types.h"
#include "Platform/Unix/Nls.h"
#include "Platform/Unix/FileApi.h"
#include "Platform/Unix/Shell.h"
#include "Platform/Unix/Handle.h"
#include "Platform/Unix/Crt.h"
#include "Platform/Unix/Registry.h"
#include "Platform/Unix/Process.h"
#include "Platform/Unix/User.h"
#include "Platform/Unix/FindApi.h"
#include "Platform/Unix/Module.h"
#include "Platform/Unix/OleAuto.h"
#include "Platform/Unix/CharCase.h"
#include "Platform/Unix/String.h"
#include "Platform/Unix/WinInet.h"
#include "Platform/Unix/SharedMemory.h"
#endif

#include "Platform/Paths.h"
