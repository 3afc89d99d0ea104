// Test helper: records the folder it runs in and its arguments, one per line, into the file
// named by PROBE_OUTPUT (written to a temporary name and renamed, so a reader sees it whole).
// Its own file, as the system started it, goes first into PROBE_OUTPUT + ".program" (UTF-8):
// which copy ran, when copies lie in several places.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Platform/Windows.h"

int main(int argc, char** argv) {
  const char* output = std::getenv("PROBE_OUTPUT");
  if (output == nullptr) return 2;
  {
    wchar_t self[32768] = {};
    DWORD length = GetModuleFileNameW(nullptr, self, 32768);
    std::ofstream(std::string(output) + ".program", std::ios::binary)
        << std::filesystem::path(std::wstring(self, length)).u8string();
  }
  std::string temporary = std::string(output) + ".part";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << std::filesystem::current_path().string() << "\n";
    for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
  }
  std::filesystem::rename(temporary, output);
  return 0;
}
