// The locale mapping: language codes ("ZH-TW") and their positions, which serve as the common
// index between the system language and the columns of the multi-language table.
#pragma once

#include <string>
#include <vector>

#include "Framework/ModuleHooks.h"

// One data line of "LocaleMapping.tsv".
struct LocaleMappingRecord {
  int id = 0;                  // field 0, atoi
  std::string code;            // upper-case field 6, "-", field 3
  std::string fields[7];       // fields 1 to 7; field 6 upper-cased. fields[0] is the sort key.
};

using LocaleMappingList = std::vector<LocaleMappingRecord>;

// Created and loaded by the component's start hook, released by its exit hook. A record's
// position in this sorted list is its language index.
extern LocaleMappingList* LocaleMappingTable;

// Native path of the mapping file, under ResourceRoot() (beside the program, or the working
// folder).
std::string LocaleMappingPath();

// Reads `path` into LocaleMappingTable (created if absent, replaced contents) and sorts it by the
// sort key as unsigned bytes. A missing file leaves the table empty; empty lines, lines starting
// with '-' and lines with fewer than 8 ';'-separated fields are skipped.
void LoadLocaleMapping(const std::string& path);
void LoadLocaleMapping();

void LocaleTablesStartHook();
void LocaleTablesExitHook();

ZAZA_MODULE_HOOKS(LocaleTablesComponent, LocaleTablesStartHook, LocaleTablesExitHook)
