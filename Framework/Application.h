// The process entry and the one main function it calls.
#pragma once

#include "Framework/SearchPaths.h"

using MainFunction = int (*)(int argc, char** argv);

// Base of the process-wide application object; a component's start hook creates it.
class Application {
 public:
  virtual ~Application() = default;
};

// Names the function the process entry calls after the start hooks.
void SetMainFunction(MainFunction function);

// The process entry: reads DAZI_ZAR_ADOR, runs the start hooks, puts the override prefix first in
// SearchPaths, calls the main function, empties SearchPaths, runs the exit hooks and returns the
// main function's status. Without a main function it writes a line to standard error and
// returns kNoMainFunctionStatus.
int FrameworkMain(int argc, char** argv);

constexpr int kNoMainFunctionStatus = 70;
