// Kernel string helpers.
#pragma once

#include "Platform/Unix/Types.h"

// Length in characters without the terminator; 0 for a null pointer, as on Windows.
int lstrlenA(LPCSTR text);
int lstrlenW(LPCWSTR text);
