// Loads, on a second thread, what the first window needs from the system while the main thread
// builds that window: the font database and the image-format plugins. Both are process-wide and
// guarded by Qt, so the main thread either finds them ready or waits for the same work.
#pragma once

#include <thread>

class StartupWarmup {
 public:
  // Needs the application object to exist.
  StartupWarmup();
  // Waits for the thread.
  ~StartupWarmup();

  StartupWarmup(const StartupWarmup&) = delete;
  StartupWarmup& operator=(const StartupWarmup&) = delete;

 private:
  std::thread thread_;
};
