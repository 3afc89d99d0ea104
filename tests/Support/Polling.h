// Waiting for what another process brings about (a file it writes or deletes).
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// True as soon as the condition holds; false when it still does not after the timeout.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace testsupport
