#include "Uninstall/Removal.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "Platform/DirectoryRemoval.h"
#include "Platform/Windows.h"
#include "Framework/InstallContract.h"
#include "Framework/StdoutLine.h"
#include "Uninstall/UninstallConfig.h"

namespace {

using platform::RemovalDirectory;
using platform::RemovalEntry;

const std::string kSeparator(1, platform::kPathSeparator);
const char* const kConfigName = product::kUninstallListName;

RemovalProblem ProblemOf(int code) {
  switch (code) {
    case kErrorAccess: return RemovalProblem::kInUse;
    case kErrorTooLong: return RemovalProblem::kTooLong;
    case kErrorOtherFileSystem: return RemovalProblem::kOtherFileSystem;
    default: return RemovalProblem::kOther;
  }
}

// What one part of the walk found: its lines, in walk order, and its first real failure.
struct Findings {
  std::string lines;
  RemovalOutcome first;

  void Line(const std::string& line) {
    if (!line.empty()) lines += line + "\n";
  }
  // Reports a failed removal; returns the code.
  int Failed(int code, const std::string& name) {
    Line(RemoveErrorLine(code, name));
    // A folder left non-empty is the consequence of what failed inside it, not the reason.
    bool reason = code != kErrorMissing && code != kErrorNotEmpty;
    if (code != kErrorMissing && (first.problem == RemovalProblem::kNone ||
                                  (reason && first.code == kErrorNotEmpty))) {
      first.problem = ProblemOf(code);
      first.item = name;
      first.code = code;
    }
    return code;
  }
  void Append(const Findings& later) {
    lines += later.lines;
    if (later.first.problem != RemovalProblem::kNone &&
        (first.problem == RemovalProblem::kNone ||
         (first.code == kErrorNotEmpty && later.first.code != kErrorNotEmpty))) {
      first = later.first;
    }
  }
};

// Empties directory trees, subtrees on helper threads. The lines
// come out in the order a single thread would print them for the same listing.
class TreeRemover {
 public:
  TreeRemover() {
    // Two threads per core: much of a removal is waiting for the disk, not computing.
    unsigned cores = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    idleHelpers_ = static_cast<int>(2 * cores) - 1;
  }

  // Empties `directory` without removing it. kErrorMissing when nothing failed, otherwise the
  // code of the last failed removal at this level.
  int Empty(const RemovalDirectory& directory, const std::string& shownName, Findings& out) {
    std::vector<RemovalEntry> entries;
    int code = directory.List(entries);
    if (code != platform::kRemovalDone) return out.Failed(code, shownName);

    struct Subtree {
      size_t entry;
      RemovalDirectory handle;
      std::future<void> done;
      Findings found;
    };
    std::vector<Findings> found(entries.size());
    std::vector<Subtree> subtrees;
    int result = kErrorMissing;
    for (size_t i = 0; i < entries.size(); ++i) {
      const RemovalEntry& entry = entries[i];
      if (!entry.directory) {
        code = directory.RemoveEntry(entry.name);
        if (code != platform::kRemovalDone) result = found[i].Failed(code, entry.name);
        continue;
      }
      RemovalDirectory child;
      code = child.OpenChild(directory, entry.name);
      if (code == platform::kRemovalIsLink) {
        // Swapped for a link since it was listed: the link goes, its target stays.
        code = directory.RemoveEntry(entry.name);
        if (code != platform::kRemovalDone) result = found[i].Failed(code, entry.name);
        continue;
      }
      if (code != platform::kRemovalDone) {
        result = found[i].Failed(code, entry.name);
        continue;
      }
      subtrees.push_back(Subtree{i, std::move(child), {}, {}});
    }
    // Subtrees: a helper takes a subtree, empties it and removes it, while the calling thread
    // goes on with the next. Removing a folder can wait for the disk (freed blocks are
    // discarded); those waits overlap.
    std::vector<int> codes(entries.size(), platform::kRemovalDone);
    auto finish = [this, &directory, &entries, &codes](Subtree& subtree) {
      const RemovalEntry& entry = entries[subtree.entry];
      Empty(subtree.handle, entry.name, subtree.found);
      if (entry.systemDirectory) {
        subtree.handle = RemovalDirectory();
        subtree.found.Line("This is system file, can't delete!");
        return;
      }
      int removed = subtree.handle.RemoveSelf(directory, entry.name);
      if (removed != platform::kRemovalDone) codes[subtree.entry] = subtree.found.Failed(removed, entry.name);
    };
    for (Subtree& subtree : subtrees) {
      if (idleHelpers_.fetch_sub(1) > 0) {
        subtree.done = std::async(std::launch::async, [this, &finish, &subtree] {
          finish(subtree);
          idleHelpers_.fetch_add(1);
        });
      } else {
        idleHelpers_.fetch_add(1);
        finish(subtree);
      }
    }
    for (Subtree& subtree : subtrees) {
      if (subtree.done.valid()) subtree.done.wait();
      found[subtree.entry].Append(subtree.found);
      if (codes[subtree.entry] != platform::kRemovalDone) result = codes[subtree.entry];
    }
    for (const Findings& part : found) out.Append(part);
    return result;
  }

 private:
  std::atomic<int> idleHelpers_{0};
};

void Print(Findings& findings) {
  if (findings.lines.empty()) return;
  std::string lines;
  lines.swap(findings.lines);
  lines.pop_back();
  PrintLine(lines);
}

bool Fail(Findings& findings, RemovalOutcome* outcome) {
  Print(findings);
  if (outcome != nullptr) *outcome = findings.first;
  return false;
}

bool Refuse(RemovalProblem problem, const std::string& item, const std::string& line,
            RemovalOutcome* outcome) {
  PrintLine(line);
  if (outcome != nullptr) *outcome = RemovalOutcome{problem, item, 0};
  return false;
}

}  // namespace

bool IsPlainName(const std::string& name) {
  if (name.find_first_not_of(". ") == std::string::npos) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

std::string RemoveErrorLine(int code, const std::string& name) {
  switch (code) {
    case kErrorMissing: return "Path is invalid.";
    case kErrorAccess: return name + " had been opend by some application, can't delete.";
    case kErrorNotEmpty:
      return "Given path is not a directory, the directory is not empty, or the directory is "
             "either the current working directory or the root directory.";
    case kErrorTooLong: return name + " path is too long, can't delete.";
    case kErrorOtherFileSystem:
      return name + " is another file system mounted here, can't delete.";
    default: return std::string();
  }
}

bool RemoveListedContent(std::string installDir, RemovalOutcome* outcome) {
  if (outcome != nullptr) *outcome = RemovalOutcome();
  const std::string listPath = installDir + kSeparator + kConfigName;
  UninstallConfig config;
  switch (ReadUninstallConfig(listPath, config)) {
    case ListReading::kRead: break;
    case ListReading::kUnreadable:
      return Refuse(RemovalProblem::kListUnreadable, kConfigName,
                    "Parse Uninstall Config File Failed!", outcome);
    case ListReading::kTooLarge:
      return Refuse(RemovalProblem::kListTooLarge, kConfigName,
                    "Uninstall.xml is larger than " + std::to_string(kMaxListBytes) +
                        " bytes, refused.",
                    outcome);
    case ListReading::kLineTooLong:
      return Refuse(RemovalProblem::kListTooLarge, kConfigName,
                    "Uninstall.xml has a line longer than " + std::to_string(kMaxListLineBytes) +
                        " bytes, refused.",
                    outcome);
  }
  // A list naming anything outside the installation directory is not trusted at all.
  std::string refused;
  auto check = [&refused](const std::string& name) {
    if (IsPlainName(name)) return;
    PrintLine("Refused to delete \"" + name + "\": not a name inside the install dir.");
    if (refused.empty()) refused = name.empty() ? "\"\"" : name;
  };
  for (const std::string& name : config.topDirectories) check(name);
  for (const std::string& name : config.topFiles) check(name);
  if (!refused.empty()) {
    if (outcome != nullptr) *outcome = RemovalOutcome{RemovalProblem::kRefusedEntry, refused, 0};
    return false;
  }

  Findings findings;
  RemovalDirectory base;
  int code = base.OpenBase(installDir);
  if (code != platform::kRemovalDone) {
    findings.Failed(code, installDir);
    return Fail(findings, outcome);
  }

  // A list of files only succeeds by its files; an empty list is a damaged one.
  bool success = config.topDirectories.empty() && !config.topFiles.empty();
  if (!success && config.topDirectories.empty()) {
    if (outcome != nullptr) *outcome = RemovalOutcome{RemovalProblem::kListUnreadable, kConfigName, 0};
    return false;
  }
  TreeRemover remover;
  for (const std::string& name : config.topDirectories) {
    RemovalEntry entry;
    code = base.Inspect(name, entry);
    if (code == platform::kRemovalMissing) {
      // Gone already: its search and its removal both find nothing.
      findings.Line(RemoveErrorLine(kErrorMissing, name));
      findings.Line(RemoveErrorLine(kErrorMissing, name));
      Print(findings);
      success = true;
      continue;
    }
    RemovalDirectory directory;
    if (code == platform::kRemovalDone) {
      // A link, or a file where the list says folder: the entry itself goes.
      code = entry.link || !entry.directory ? platform::kRemovalIsLink
                                            : directory.OpenChild(base, name);
    }
    if (code == platform::kRemovalIsLink) {
      code = base.RemoveEntry(name);
      if (code != platform::kRemovalDone && code != platform::kRemovalMissing) {
        findings.Failed(code, name);
        return Fail(findings, outcome);
      }
      success = true;
      continue;
    }
    if (code != platform::kRemovalDone) {
      findings.Failed(code, name);
      return Fail(findings, outcome);
    }
    success = remover.Empty(directory, name, findings) == kErrorMissing;
    code = entry.systemDirectory ? kErrorNotEmpty : directory.RemoveSelf(base, name);
    directory = RemovalDirectory();
    if (code != platform::kRemovalDone) {
      findings.Failed(code, name);
      if (code != kErrorMissing) return Fail(findings, outcome);
    }
    if (!success) return Fail(findings, outcome);
    Print(findings);
  }
  if (!success) return Fail(findings, outcome);
  for (const std::string& name : config.topFiles) {
    code = base.RemoveEntry(name);
    if (code != platform::kRemovalDone) {
      if (findings.Failed(code, name) != kErrorMissing) success = false;
    }
  }
  Print(findings);
  if (!success && outcome != nullptr) *outcome = findings.first;
  return success;
}
