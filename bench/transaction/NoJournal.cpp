// Built into the benchmark's second copy of the installer only: the installation runs without its
// journal, so that the journal's cost can be measured against it.
#include "Install/InstallJournal.h"

namespace {
const bool kJournalOff = [] {
  InstallJournal::setEnabled(false);
  return true;
}();
}  // namespace
