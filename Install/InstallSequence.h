// The install sequence, from the user's choice to the running product, without any window: the
// custom-install window's controller runs its steps on the threads they name and shows what they
// report (the ratio through the progress callback, failures through the returned texts).
// Every change is journalled, so that a failure or a stop rolls the installation back.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Install/InstallFailure.h"
#include "Install/InstallJournal.h"
#include "Install/ZlibHelper.h"

class InstallSequence {
 public:
  // GUI thread, before any worker: a previous installation's folder, read from the record,
  // becomes the settings' installDir (with its line).
  void Prepare();

  // GUI thread: `dir` (as FinalInstallDir gives it) becomes the settings' installDir, the package
  // is opened there, on the GUI thread, so that a missing codec library or a missing or damaged
  // package is known at once, the previous installation is noted and the journal begun. The
  // unpacker reports its ratio to `progress`. Null with the reason in `failure` (and its line)
  // when the installation cannot start (also while the product runs); nothing has changed then.
  ZlibHelper* Start(const std::string& dir, std::function<void(double)> progress,
                    std::string& failure);

  // One installation at a time: true from a successful Start until Release.
  bool Busy() const { return unpacker != nullptr; }
  // From Start to the end of the post-install step or of the rollback.
  bool Running() const { return running; }
  // Whether an installation completed in this process.
  static bool Completed();
  // Stops a running unpacking at the codec library's next call; the worker then rolls back.
  // `byUser`: the user asked for it (a line says so).
  void Stop(bool byUser);
  bool StopRequested() const;
  // The user's question whether to stop (GUI thread). BeginQuestion is false when there is
  // nothing left to stop (the installation has completed or ended); otherwise the worker holds
  // before the post-install step and before the commit until EndQuestion gives the answer, so a
  // stop answered at any time before the commit still rolls back.
  bool BeginQuestion();
  void EndQuestion(bool stop);
  // Worker thread: waits while the question is open; true when the installation is to stop.
  bool WaitForAnswer();
  // GUI thread, once the worker of a failed installation has finished and before Release: what
  // the user is told about `message` (the package, the folder, the item being unpacked).
  FailureReport DescribeFailure(const std::string& message) const;
  // The failure and what the user was told, for the log.
  static void LogFailure(const std::string& message, const std::string& toldUser,
                         const std::string& detail);
  // GUI thread, once the worker of a failed installation has finished: a retry may start.
  void Release();

  // Worker thread: unpacks the package. The failure text (with its line), empty when every item
  // was written and checked and the ratio reached exactly 1.0.
  std::string Unpack(ZlibHelper& helper);
  // Worker thread, for every ratio: the "create shortcuts" line for each ratio of exactly 1.0.
  void NoteProgress(double ratio);
  // Worker thread: true for the first completed unpacking of the process, whose post-install
  // step follows; false ends this installation without one.
  bool ClaimCompletion();
  // Worker thread: the shortcuts and the registry record (each journalled first), the journal's
  // commit, the removal of a previous installation elsewhere, the product's launch. Empty on
  // success, otherwise what failed.
  std::string Complete();
  // Worker thread, after a failure: every change is undone (with its lines).
  void RollBack(const std::string& failure);

 private:
  std::unique_ptr<ZlibHelper> unpacker;
  // The journal of the running installation: every change is undone unless it completes.
  std::unique_ptr<InstallJournal> journal;
  std::atomic<bool> running{false};
  std::atomic<bool> reachedEnd{false};
  // The open question (guarded by questionMutex); the step to completion is decided under the
  // same lock, so that a question is either answered before it or finds nothing to stop.
  std::mutex questionMutex;
  std::condition_variable answered;
  bool asking = false;
  // The installation recorded before this one, removed when this one completes elsewhere.
  std::string previousDir;
  std::vector<std::string> previousLinks;
};
