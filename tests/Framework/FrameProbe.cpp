// A program built on the frame, for the entry tests: its components print what their hooks see.
#include <cstdio>
#include <cstdlib>

#include "tests/Framework/FrameProbe.h"

namespace {

void Say(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

int ProbeMain(int argc, char** argv) {
  std::printf("main argc=%d", argc);
  for (int i = 1; i < argc; ++i) std::printf(" [%s]", argv[i]);
  std::printf("\n");
  for (const std::string& prefix : *SearchPaths) std::printf("search [%s]\n", prefix.c_str());
  std::printf("found [%s]\n", FindFile("probe.txt").c_str());
  std::fflush(stdout);
  return 7;
}

void LateStart() { Say("start late"); }
void LateExit() { Say("exit late"); }

}  // namespace

void FirstStart() {
  Say("start first");
  // A hook registered while the start hooks run still runs in this pass.
  static unsigned char lateStartFlag = 0;
  static unsigned char lateExitFlag = 0;
  RegisterModuleHooks(lateStartFlag, LateStart, lateExitFlag, LateExit);
}
void FirstExit() { Say(SearchPaths == nullptr ? "exit first (paths released)" : "exit first"); }

void MainStart() {
  Say("start main");
  if (GetEnvString("ZAZA_PROBE_NO_MAIN").empty()) SetMainFunction(ProbeMain);
}
void MainExit() { Say("exit main"); }
