/*
 * Makes symbolic links with std::filesystem and reports junctions as unsupported. LinkSwapper
 * starts a thread when it is constructed. The thread keeps moving each folder into movedTo and
 * putting a folder link to target in its place until stop(), which the destructor also calls.
 */
#include "tests/Support/Links.h"

#include <atomic>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace testsupport {

std::error_code MakeLink(const fs::path& at, const fs::path& target, bool directory) {
  std::error_code error;
  if (directory) {
    fs::create_directory_symlink(target, at, error);
  } else {
    fs::create_symlink(target, at, error);
  }
  return error;
}

std::error_code MakeJunction(const fs::path&, const fs::path&) {
  return std::make_error_code(std::errc::operation_not_supported);
}

struct LinkSwapper::State {
  std::atomic<bool> running{false};
  std::atomic<bool> done{false};
  std::thread thread;
};

LinkSwapper::LinkSwapper(std::vector<fs::path> folders, fs::path movedTo, fs::path target)
    : state_(std::make_unique<State>()) {
  // The thread holds a raw pointer to State. stop() joins it before state_ can be destroyed, and
  // the paths are captured as copies.
  state_->thread = std::thread([state = state_.get(), folders, movedTo, target] {
    state->running = true;
    std::error_code error;
    while (!state->done) {
      for (size_t i = 0; i < folders.size() && !state->done; ++i) {
        fs::rename(folders[i], movedTo / ("moved" + std::to_string(i)), error);
        // The link is made only after the rename succeeded, so the link appears only once the real
        // folder has been moved away.
        if (!error) fs::create_directory_symlink(target, folders[i], error);
      }
    }
  });
}

LinkSwapper::~LinkSwapper() { stop(); }

// Spins until the thread has started its loop; the result is always true.
bool LinkSwapper::started() {
  while (!state_->running) std::this_thread::yield();
  return true;
}

void LinkSwapper::stop() {
  state_->done = true;
  // Once joined, the thread is no longer joinable, so a second stop() only sets done again.
  if (state_->thread.joinable()) state_->thread.join();
}

}  // namespace testsupport
