// The places where Wine, which runs the Windows build's tests here, is known to behave unlike
// Windows. Each answer is true only when the test runs under Wine; a test that meets one of
// these asks here rather than deciding for itself.
#pragma once

#include "Platform/Wine.h"

namespace winequirks {

// WideCharToMultiByte to UTF-8 accepts a default character and the "used" flag; Windows refuses
// them with ERROR_INVALID_PARAMETER.
inline bool Utf8TakesDefaultChar() { return platform::RunningUnderWine(); }

}  // namespace winequirks
