// The install sequence, from the user's choice to the running product, without any window: the
// custom-install window's controller runs its steps on the threads they name and shows what they
// report (the ratio through the progress callback, failures through the returned texts).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Install/ZlibHelper.h"

class InstallSequence {
 public:
  // GUI thread, before any worker: a previous installation's folder, read from the record,
  // becomes the settings' installDir (with its line).
  void Prepare();

  // GUI thread: the folder is created when missing and becomes the settings' installDir, then
  // the package is opened there, on the GUI thread, so that a missing codec library or a missing
  // or damaged package is known at once. The unpacker reports its ratio to `progress`. Null with
  // the reason in `failure` (and its line) when the package cannot be opened.
  ZlibHelper* Start(const std::string& dir, std::function<void(double)> progress,
                    std::string& failure);

  // One installation at a time: true from a successful Start until Release.
  bool Running() const { return unpacker != nullptr; }
  // GUI thread, once the worker of a failed installation has finished: a retry may start.
  void Release() { unpacker.reset(); }

  // Worker thread: unpacks the package; the failure text (with its line), empty on success.
  std::string Unpack(ZlibHelper& helper);
  // Worker thread, for every ratio: the "create shortcuts" line for each ratio of exactly 1.0;
  // true for the first such ratio in the process, whose caller completes the installation.
  bool ReachedEnd(double ratio);
  // Worker thread: the shortcuts, the registry record and the product's launch.
  void Complete();

 private:
  std::unique_ptr<ZlibHelper> unpacker;
};
