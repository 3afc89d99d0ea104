// Start and exit hooks through which components create and destroy their process-wide objects.
//
// A component declares its hooks once with ZAZA_MODULE_HOOKS in its header; every translation
// unit that includes the header registers them during static initialisation, guarded by the
// component's two once-flags, so each hook is stored exactly once and in the order in which the
// first translation unit to be initialised names the components.
#pragma once

#include <cstdint>

using HookFunction = void (*)();

constexpr int32_t kHookTableSize = 512;

struct HookTable {
  HookFunction entries[kHookTableSize];
  int32_t count;
};

// Zero before static initialisation; entries are only ever appended.
extern HookTable StartHookTable;
extern HookTable ExitHookTable;

// Stores `hook` unless `flag` is set; a full table drops it silently. Sets the flag either way.
void RegisterHook(HookTable& table, unsigned char& flag, HookFunction hook);

// The start hook, then the exit hook, each under its own flag.
void RegisterModuleHooks(unsigned char& startFlag, HookFunction start, unsigned char& exitFlag,
                         HookFunction exit);

// Runs the table from index 0, reading the count afresh before every call.
void RunHooks(const HookTable& table);

// Declares the once-flags of `Component` and registers `StartFn`/`ExitFn` from every translation
// unit that expands it.
#define ZAZA_MODULE_HOOKS(Component, StartFn, ExitFn)                                      \
  inline unsigned char Component##StartHookFlag = 0;                                       \
  inline unsigned char Component##ExitHookFlag = 0;                                        \
  namespace {                                                                              \
  [[maybe_unused]] const bool Component##HooksRegistered =                                 \
      (RegisterModuleHooks(Component##StartHookFlag, StartFn, Component##ExitHookFlag,     \
                           ExitFn),                                                        \
       true);                                                                              \
  }
