// Links a test puts into a folder: symbolic links and Windows junctions, made the way the
// system's own tools make them.
#pragma once

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace testsupport {

// A symbolic link at `at` naming `target` (a folder when `directory`).
std::error_code MakeLink(const std::filesystem::path& at, const std::filesystem::path& target,
                         bool directory);

// A junction at `at` (a new folder) naming the existing folder `target`: a mount-point reparse
// point. Only Windows has them; elsewhere the answer is operation_not_supported.
std::error_code MakeJunction(const std::filesystem::path& at,
                             const std::filesystem::path& target);

// The attack on a removal that checks a folder and then uses it by its path again: from its
// start until stop(), each of `folders` is moved into `movedTo` and a link (Windows: a junction)
// to `target` put in its place, again and again, concurrently with whatever the test runs.
class LinkSwapper {
 public:
  LinkSwapper(std::vector<std::filesystem::path> folders, std::filesystem::path movedTo,
              std::filesystem::path target);
  ~LinkSwapper();
  LinkSwapper(const LinkSwapper&) = delete;
  LinkSwapper& operator=(const LinkSwapper&) = delete;

  // Waits until the swapping runs (false when it never started).
  bool started();
  // Ends the swapping and waits for it.
  void stop();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace testsupport
