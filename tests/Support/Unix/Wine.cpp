/*
 * Builds for other systems never run under Wine, so this is always false.
 */
#include "tests/Support/Wine.h"

namespace testsupport {

bool RunningUnderWine() { return false; }

}  // namespace testsupport
