// Directory prefixes in which resource files are looked up, and the environment override.
#pragma once

#include <string>
#include <vector>

#include "Framework/ModuleHooks.h"

using SearchPathList = std::vector<std::string>;

// Created by the component's start hook (or by the first list operation), released by its exit
// hook; null outside that span.
extern SearchPathList* SearchPaths;

// The value of DAZI_ZAR_ADOR as read by the process entry; empty when unset.
extern std::string OverridePrefix;

// The variable's value as getenv returns it, copied; empty when unset.
std::string GetEnvString(const char* name);

// Appends `prefix` unless an equal entry exists (byte-wise); true when appended.
bool AddSearchPath(const std::string& prefix);

// The first prefix + fileName (plain concatenation) that opens for reading; empty when none.
std::string FindFile(const std::string& fileName);

// Empties the list; the list object stays.
void ClearSearchPaths();

void SearchPathsStartHook();
void SearchPathsExitHook();

ZAZA_MODULE_HOOKS(SearchPathComponent, SearchPathsStartHook, SearchPathsExitHook)
