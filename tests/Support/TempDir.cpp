/*
 * Gives a test its own folder below the system's temporary folder, made when the TempDir is
 * constructed and deleted with its contents when it is destroyed. ScopedCurrentDir changes the
 * working directory and puts it back. The file helpers read and write bytes unchanged. RunCommand
 * sends a command's output to a file and leaves running it to the platform's RunShellCommand.
 */
#include "tests/Support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "tests/Support/Command.h"

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir() {
  std::random_device device;
  std::mt19937_64 random(device());
  fs::path base = fs::temp_directory_path();
  // create_directory returns false when the name already exists, so a clash draws another number
  // until a new folder is made.
  for (;;) {
    fs::path candidate = base / ("zaza-test-" + std::to_string(random() % 1000000000ULL));
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      root = candidate;
      break;
    }
  }
}

TempDir::~TempDir() {
  std::error_code error;
  // Read-only entries made by a test must not survive it. A link is left as it is: changing
  // its mode would change what it points at (a build's stage/, the system's codec library).
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_symlink(error)) continue;
    // The iterator gives a folder's entry before it enters the folder, so the folder gains read
    // and search permission in time to be walked, and write permission so remove_all can delete
    // what is in it.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  fs::remove_all(root, error);
}

std::string TempDir::file(const std::string& name) const { return (root / name).string(); }

// The previous directory is taken before the change. A missing dir throws here, and the destructor
// uses the error_code form so it never throws.
ScopedCurrentDir::ScopedCurrentDir(const fs::path& dir) : previous(fs::current_path()) {
  fs::current_path(dir);
}

ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code error;
  fs::current_path(previous, error);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string ReadTextFile(const fs::path& path) {
  std::string content = ReadFile(path);
  std::string text;
  text.reserve(content.size());
  for (size_t i = 0; i < content.size(); ++i) {
    // Only a '\r' followed by '\n' is dropped, so "a\r\nb\r" becomes "a\nb\r".
    if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
    text += content[i];
  }
  return text;
}

void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

int RunCommand(const std::string& command, const fs::path& outputFile) {
  // For example "prog x" and out.txt give prog x > "out.txt" 2>&1; 2>&1 comes after the file
  // redirection, so errors go to the same file.
  std::string line = command + " > \"" + outputFile.string() + "\" 2>&1";
  return testsupport::RunShellCommand(line.c_str());
}

}  // namespace testsupport
