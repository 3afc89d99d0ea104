// A temporary folder for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return root; }
  // path() / name as a narrow string.
  std::string file(const std::string& name) const;

 private:
  std::filesystem::path root;
};

// Makes `dir` the working directory for the lifetime of the object.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::filesystem::path& dir);
  ~ScopedCurrentDir();

 private:
  std::filesystem::path previous;
};

std::string ReadFile(const std::filesystem::path& path);
// A file another program wrote in text mode, with its line ends as '\n' ("\r\n" on Windows).
std::string ReadTextFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);

// Runs `command` through the system's command interpreter with standard output and error sent
// to `outputFile`; returns the exit status of the program.
int RunCommand(const std::string& command, const std::filesystem::path& outputFile);

}  // namespace testsupport
