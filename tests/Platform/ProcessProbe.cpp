// Test helper: records the folder it runs in and its arguments, one per line, into the file
// named by PROBE_OUTPUT (written to a temporary name and renamed, so a reader sees it whole).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  const char* output = std::getenv("PROBE_OUTPUT");
  if (output == nullptr) return 2;
  std::string temporary = std::string(output) + ".part";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << std::filesystem::current_path().string() << "\n";
    for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
  }
  std::filesystem::rename(temporary, output);
  return 0;
}
