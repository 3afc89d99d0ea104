// A second translation unit naming the same components: their hooks must still run once.
#include "tests/Framework/FrameProbe.h"
