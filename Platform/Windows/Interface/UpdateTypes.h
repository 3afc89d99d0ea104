// The Windows names the Update library's interface uses: on Windows they are the SDK's, and
// GetLastError is the system's own.
#pragma once

#include <windows.h>
#include <wininet.h>
