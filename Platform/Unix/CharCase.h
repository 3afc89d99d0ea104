// Character case, as user32 offers it.
#pragma once

#include "Platform/Unix/Types.h"

// Upper-cases the string in place and returns it; a value below 0x10000 in place of a pointer
// is taken as a single character, whose upper-case form is returned the same way.
LPWSTR CharUpperW(LPWSTR text);
