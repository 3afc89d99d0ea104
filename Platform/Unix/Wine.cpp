/*
 * Reports unconditionally that the process is not running under Wine.
 */
#include "Platform/Wine.h"

namespace platform {

bool RunningUnderWine() { return false; }

}  // namespace platform
