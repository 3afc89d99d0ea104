// The built programs as Windows sees them: manifests, icons, subsystem and machine.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Windows.h"

namespace {

// A missing or unreadable file yields an empty vector, which Headers treats as too short.
std::vector<char> FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The PE headers of a program file on disk.
IMAGE_NT_HEADERS32 Headers(const char* path) {
  // Returns zero-filled headers when the file is shorter than a DOS header, lacks the DOS
  // signature, or e_lfanew plus the header size runs past the end. Signature is then 0, and the
  // tests' ASSERT on it fails instead of reading out of bounds.
  std::vector<char> bytes = FileBytes(path);
  IMAGE_NT_HEADERS32 headers{};
  if (bytes.size() < sizeof(IMAGE_DOS_HEADER)) return headers;
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
  if (dos->e_magic != IMAGE_DOS_SIGNATURE ||
      static_cast<size_t>(dos->e_lfanew) + sizeof headers > bytes.size()) {
    return headers;
  }
  std::memcpy(&headers, bytes.data() + dos->e_lfanew, sizeof headers);
  return headers;
}

// A module's resources, read without running it.
class Resources {
 public:
  // Loading as a data file maps the module without running its code; module is null on failure,
  // which loaded() reports.
  explicit Resources(const char* path)
      : module(LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
  ~Resources() {
    if (module != nullptr) FreeLibrary(module);
  }
  bool loaded() const { return module != nullptr; }
  // The bytes of resource `id` of `type`; empty when there is none.
  std::string Get(LPCSTR type, WORD id) const {
    // Returns an empty string when the resource is missing or cannot be locked; otherwise the copy
    // is SizeofResource bytes long.
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (found == nullptr) return std::string();
    HGLOBAL data = LoadResource(module, found);
    auto bytes = static_cast<const char*>(LockResource(data));
    return bytes != nullptr ? std::string(bytes, SizeofResource(module, found)) : std::string();
  }
  std::string Manifest() const { return Get(MAKEINTRESOURCEA(24), 1); }

 private:
  HMODULE module;
};

// Checks for an i386 GUI program whose manifest asks for asInvoker and never mentions
// requireAdministrator.
TEST(Uninstaller, IsA32BitGuiProgramThatRunsWithTheUsersOwnRights) {
  IMAGE_NT_HEADERS32 headers = Headers(UNINSTALL_PATH);
  ASSERT_EQ(headers.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
  EXPECT_EQ(headers.FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_EQ(headers.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

  Resources resources(UNINSTALL_PATH);
  ASSERT_TRUE(resources.loaded());
  std::string manifest = resources.Manifest();
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
  EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
}

TEST(InstallerResources, IconAndAManifestAskingForAdministratorRights) {
  IMAGE_NT_HEADERS32 headers = Headers(INSTALLER_RESOURCES_PATH);
  EXPECT_EQ(headers.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

  Resources resources(INSTALLER_RESOURCES_PATH);
  ASSERT_TRUE(resources.loaded());
  std::string manifest = resources.Manifest();
  EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos) << manifest;

  // The icon group: a reserved word, the type (1 = icon), the count of images.
  std::string group = resources.Get(MAKEINTRESOURCEA(14), 1);
  // The three 16-bit words take six bytes; being little-endian, their low bytes sit at offsets 2
  // and 4.
  ASSERT_GE(group.size(), 6u);
  EXPECT_EQ(group[2], 1);
  EXPECT_EQ(static_cast<unsigned char>(group[4]), 5u) << "256, 64, 48, 32 and 16 pixels";
}

}  // namespace
