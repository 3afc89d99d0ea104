// Whether a Windows program runs under Wine rather than Windows. Tests use it to name the places
// where Wine is known to behave unlike Windows; the shipped programs never ask.
#pragma once

namespace testsupport {

bool RunningUnderWine();

}  // namespace testsupport
