/*
 * Runs the process entry around the one main function registered through SetMainFunction.
 */
#include "Framework/Application.h"

#include <cstdio>

namespace {
MainFunction mainFunction = nullptr;
}

void SetMainFunction(MainFunction function) { mainFunction = function; }

int FrameworkMain(int argc, char** argv) {
  OverridePrefix = GetEnvString("DAZI_ZAR_ADOR");
  RunHooks(StartHookTable);
  // The override prefix joins the search paths after the start hooks, which may create the list.
  AddSearchPath(OverridePrefix);

  int status;
  if (mainFunction != nullptr) {
    status = mainFunction(argc, argv);
  } else {
    std::fputs("No main function was registered; nothing to run.\n", stderr);
    std::fflush(stderr);
    status = kNoMainFunctionStatus;
  }

  ClearSearchPaths();
  RunHooks(ExitHookTable);
  return status;
}
