// zaza-package: turns a product folder into the installer's product package.
//
//   zaza-package [--uninstaller <program>] <product folder> <output zip>
//
// The package holds the folder's content, "Uninstall.exe" (taken from --uninstaller, or from
// beside this program, when the folder lacks it) and a generated "Uninstall.xml" naming every
// top-level file and folder. The folder itself is not changed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Framework/InstallContract.h"
#include "Package/Tool/PackageZip.h"
#include "Package/Tool/ProductFolder.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::cerr << "usage: zaza-package [--uninstaller <program>] <product folder> <output zip>\n";
  return 2;
}

// The uninstaller built beside this program, under its Windows or its Linux name.
std::string UninstallerBesideProgram() {
  char buffer[4096];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  std::string folder(buffer, static_cast<size_t>(length));
  folder.erase(folder.rfind('/') + 1);
  for (const char* name : {product::kUninstallerFileName, "Uninstall"}) {
    struct stat status;
    if (::stat((folder + name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) return folder + name;
  }
  return std::string();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string uninstaller;
  if (arguments.size() >= 2 && arguments[0] == "--uninstaller") {
    uninstaller = arguments[1];
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  if (arguments.size() != 2 || arguments[0].empty() || arguments[1].empty()) return Usage();
  if (uninstaller.empty()) uninstaller = UninstallerBesideProgram();

  // A package written into the folder it is made of would pack its own earlier copies.
  std::error_code error;
  fs::path folder = fs::weakly_canonical(arguments[0], error);
  fs::path output = fs::weakly_canonical(fs::absolute(arguments[1], error), error);
  auto inside = std::mismatch(folder.begin(), folder.end(), output.begin(), output.end());
  if (!folder.empty() && inside.first == folder.end()) {
    std::cerr << "zaza-package: the output \"" << arguments[1]
              << "\" lies inside the product folder; write it elsewhere\n";
    return 1;
  }

  ProductFolder product;
  std::vector<std::string> problems;
  if (!ReadProductFolder(arguments[0], uninstaller, product, problems)) {
    std::cerr << "zaza-package: no package written; the product folder has "
              << problems.size() << (problems.size() == 1 ? " problem:\n" : " problems:\n");
    for (const std::string& problem : problems) std::cerr << "  " << problem << "\n";
    return 1;
  }
  std::string failure;
  if (!WritePackageZip(arguments[1], product.entries, failure)) {
    std::cerr << "zaza-package: " << failure << "\n";
    return 1;
  }
  size_t folders = 0;
  for (const PackageEntry& entry : product.entries) folders += entry.folder ? 1 : 0;
  std::cout << "zaza-package: wrote " << arguments[1] << " (" << product.entries.size() - folders
            << " files, " << folders << " folders)\n";
  return 0;
}
