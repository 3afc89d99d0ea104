// Test stand-in for the command interpreter named by COMSPEC: understands "/c del <path>" only.
// It appends its command to the file named by INTERPRETER_LOG, then deletes the file.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[1]) != "/c" || std::string(argv[2]) != "del") return 1;
  if (const char* log = std::getenv("INTERPRETER_LOG")) {
    std::ofstream(log, std::ios::app) << argv[1] << " " << argv[2] << " " << argv[3] << "\n";
  }
  std::error_code error;
  return std::filesystem::remove(argv[3], error) ? 0 : 1;
}
