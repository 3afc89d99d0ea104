#include "Framework/ModuleHooks.h"

HookTable StartHookTable;
HookTable ExitHookTable;

void RegisterHook(HookTable& table, unsigned char& flag, HookFunction hook) {
  if (flag) return;
  if (table.count < kHookTableSize) {
    table.entries[table.count] = hook;
    ++table.count;
  }
  flag = 1;
}

void RegisterModuleHooks(unsigned char& startFlag, HookFunction start, unsigned char& exitFlag,
                         HookFunction exit) {
  RegisterHook(StartHookTable, startFlag, start);
  RegisterHook(ExitHookTable, exitFlag, exit);
}

void RunHooks(const HookTable& table) {
  // A hook may register further hooks of the same table; they run in this pass too.
  for (int32_t i = 0; i < table.count; ++i) {
    if (table.entries[i] != nullptr) table.entries[i]();
  }
}
