/*
 * Keeps the process-wide list of path prefixes that FindFile tries in order. The list is created
 * on first use or by the start hook, emptied by ClearSearchPaths, and deleted by the exit hook.
 */
#include "Framework/SearchPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

SearchPathList* SearchPaths = nullptr;
std::string OverridePrefix;

namespace {
SearchPathList& List() {
  if (SearchPaths == nullptr) SearchPaths = new SearchPathList;
  return *SearchPaths;
}
}  // namespace

std::string GetEnvString(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

bool AddSearchPath(const std::string& prefix) {
  SearchPathList& list = List();
  // A prefix already present is rejected with false, so each prefix keeps its first position.
  if (std::find(list.begin(), list.end(), prefix) != list.end()) return false;
  list.push_back(prefix);
  return true;
}

std::string FindFile(const std::string& fileName) {
  for (const std::string& prefix : List()) {
    // Prefixes are joined by plain concatenation, so each needs its own trailing separator; an
    // empty prefix leaves the name relative to the working folder.
    std::string candidate = prefix + fileName;
    if (FILE* file = std::fopen(candidate.c_str(), "r")) {
      std::fclose(file);
      return candidate;
    }
  }
  return std::string();
}

void ClearSearchPaths() {
  // The list is only emptied here; the exit hook deletes it.
  if (SearchPaths != nullptr) SearchPaths->clear();
}

void SearchPathsStartHook() {
  if (SearchPaths == nullptr) SearchPaths = new SearchPathList;
}

void SearchPathsExitHook() {
  delete SearchPaths;
  SearchPaths = nullptr;
}
