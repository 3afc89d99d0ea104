// The registry store's file: the text format of Windows registry exports, written for every
// value type so that the bytes read back are the bytes written, hand-written exports read,
// the store's first format read once and rewritten, and no write through a planted link.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Windows.h"
#include "tests/Support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The key under HKEY_CURRENT_USER that every test here writes and reads.
const wchar_t kKey[] = L"Software\\Zaza Zivezuva";

// Copies the object's bytes as they lie in memory, so numbers come out in host byte order: 42
// becomes 2a,00,00,00.
std::vector<BYTE> Bytes(const void* data, size_t size) {
  auto p = static_cast<const BYTE*>(data);
  return std::vector<BYTE>(p, p + size);
}

// Includes the terminating NUL by default, as REG_SZ data usually does. The expected lines below
// show four bytes per character: "ab" without its NUL is 61,00,00,00,62,00,00,00.
std::vector<BYTE> Wide(const std::wstring& text, bool withNul = true) {
  return Bytes(text.c_str(), (text.size() + (withNul ? 1 : 0)) * sizeof(wchar_t));
}

class RegistryStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old value is kept for TearDown. XDG_CONFIG_HOME is then pointed at the temporary root,
    // so the store file is expected at root/zaza-registry/HKEY_CURRENT_USER.reg.
    previous = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", root.path().c_str(), 1);
    store = root.path() / "zaza-registry";
    file = store / "HKEY_CURRENT_USER.reg";
  }
  void TearDown() override { ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1); }

  // Creates or opens the key on each call and then writes the value. The key is closed whatever
  // the write returns, and the first failure is returned.
  LONG Set(const std::wstring& name, DWORD type, const std::vector<BYTE>& data) {
    HKEY key = nullptr;
    LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) return result;
    result = RegSetValueExW(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return result;
  }

  // Queries twice: first with a null buffer to learn the size, then with a buffer of exactly that
  // size.
  LONG Get(const std::wstring& name, DWORD& type, std::vector<BYTE>& data) {
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key);
    if (result != ERROR_SUCCESS) return result;
    DWORD size = 0;
    result = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    // Resizing here also clears old bytes from an earlier call. When the size is 0 the second
    // query is skipped and data stays empty; the "no bytes" case relies on this.
    data.assign(size, 0);
    if (result == ERROR_SUCCESS && size > 0) {
      result = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
    }
    RegCloseKey(key);
    return result;
  }

  std::string FileText() { return ReadFile(file); }

  testsupport::TempDir root;
  std::string previous;
  fs::path store;
  fs::path file;
};

TEST_F(RegistryStore, EveryValueTypeIsWrittenReadablyAndReadBackByteForByte) {
  const DWORD number = 42;
  const unsigned long long big = 0x0102030405060708ull;
  const BYTE raw[] = {0x00, 0xFF, '\n', '"', '\\', 0x7F};
  struct Case {
    const char* label;
    std::wstring name;
    DWORD type;
    std::vector<BYTE> data;
    std::string line;  // as the file shows it
  };
  const std::wstring path = L"/home/zoe/Zaza \"Zivezuva\"\\\u00e9\u4e2d";
  const std::vector<Case> cases = {
      {"text", L"InstallDir", REG_SZ, Wide(path),
       "\"InstallDir\"=\"/home/zoe/Zaza \\\"Zivezuva\\\"\\\\\xC3\xA9\xE4\xB8\xAD\""},
      {"text with a line break", L"Lines", REG_SZ, Wide(L"one\ntwo"), "\"Lines\"=\"one\\x0atwo\""},
      {"empty text", L"Empty", REG_SZ, Wide(L""), "\"Empty\"=\"\""},
      {"default value", L"", REG_SZ, Wide(L"by default"), "@=\"by default\""},
      {"name with quotes and a line break", L"a \"b\"\nc", REG_DWORD, Bytes(&number, 4),
       "\"a \\\"b\\\"\\x0ac\"=dword:0000002a"},
      {"number", L"Count", REG_DWORD, Bytes(&number, 4), "\"Count\"=dword:0000002a"},
      {"bytes", L"Raw", REG_BINARY, Bytes(raw, sizeof raw), "\"Raw\"=hex:00,ff,0a,22,5c,7f"},
      {"no bytes", L"Nothing", REG_BINARY, {}, "\"Nothing\"=hex:"},
      {"text without its NUL", L"Bare", REG_SZ, Wide(L"ab", false),
       "\"Bare\"=hex(1):61,00,00,00,62,00,00,00"},
      {"text with a NUL inside", L"Inner", REG_SZ, Wide(std::wstring(L"a\0b", 3)),
       "\"Inner\"=hex(1):61,00,00,00,00,00,00,00,62,00,00,00,00,00,00,00"},
      {"expandable", L"Expand", REG_EXPAND_SZ, Wide(L"%H"),
       "\"Expand\"=hex(2):25,00,00,00,48,00,00,00,00,00,00,00"},
      {"several texts", L"Multi", REG_MULTI_SZ, Wide(std::wstring(L"a\0\0", 3)),
       "\"Multi\"=hex(7):61,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00"},
      {"number of the wrong size", L"Short", REG_DWORD, Bytes(&number, 2), "\"Short\"=hex(4):2a,00"},
      {"big number", L"Big", REG_QWORD, Bytes(&big, 8), "\"Big\"=hex(b):08,07,06,05,04,03,02,01"},
      {"no type", L"None", REG_NONE, Bytes(raw, 2), "\"None\"=hex(0):00,ff"},
  };
  for (const Case& c : cases) ASSERT_EQ(Set(c.name, c.type, c.data), ERROR_SUCCESS) << c.label;

  std::string text = FileText();
  // rfind with position 0 finds the header only at the very start of the text.
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n\n[HKEY_CURRENT_USER\\Software\\Zaza Zivezuva]\n"), std::string::npos) << text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The line must be found between two line ends, so only a whole line matches and a fragment of
    // a longer one does not.
    EXPECT_NE(text.find("\n" + c.line + "\n"), std::string::npos) << text;
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Get(c.name, type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(data, c.data);
  }
  // Written again from what it read, the file is the same text.
  ASSERT_EQ(Set(L"Count", REG_DWORD, Bytes(&number, 4)), ERROR_SUCCESS);
  EXPECT_EQ(FileText(), text);
}

TEST_F(RegistryStore, ExportWrittenByHandOrByRegeditIsRead) {
  fs::create_directories(store);
  // The export starts with a byte-order mark, uses CRLF line ends and has a comment line. Its key
  // and value names differ in case from the ones the test asks for. It has a dword without leading
  // zeros and a hex list continued onto an indented next line.
  WriteFile(file,
            "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
            "; the product's record\r\n"
            "[HKEY_CURRENT_USER\\SOFTWARE\\Zaza Zivezuva]\r\n"
            "\"InstallDir\"=\"C:\\\\Program Files (x86)\\\\Zaza Zivezuva\"\r\n"
            "\"Count\"=dword:2A\r\n"
            "\"Long\"=hex:01,02,\\\r\n"
            "  03,04\r\n");
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_EQ(Get(L"installdir", type, data), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(data, Wide(L"C:\\Program Files (x86)\\Zaza Zivezuva"));
  ASSERT_EQ(Get(L"Count", type, data), ERROR_SUCCESS);
  const DWORD number = 42;
  EXPECT_EQ(data, Bytes(&number, 4));
  ASSERT_EQ(Get(L"Long", type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, (std::vector<BYTE>{1, 2, 3, 4}));
}

// A file the store cannot read is never overwritten: the user's hand edit stays for repair.
TEST_F(RegistryStore, UnreadableFileIsRefusedAndKept) {
  // Each text departs from the format in one place: an unclosed key, a key under another root, a
  // nine-digit dword, single-digit hex bytes, a broken name quote, a '-' as the value, or no
  // header.
  const std::vector<std::string> damaged = {
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software]\n\"A\"=dword:1\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"A\"=dword:123456789\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"A\"=hex:1,2\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"A=\"x\"\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"A\"=-\n",
      "\"A\"=\"no header\"\n",
  };
  fs::create_directories(store);
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    WriteFile(file, text);
    const DWORD one = 1;
    // Both the write and the read fail, and the file keeps exactly the bytes it had.
    EXPECT_NE(Set(L"New", REG_DWORD, Bytes(&one, 4)), ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<BYTE> data;
    EXPECT_NE(Get(L"A", type, data), ERROR_SUCCESS);
    EXPECT_EQ(FileText(), text);
  }
}

TEST_F(RegistryStore, FirstFormatIsReadOnceAndRewrittenAsAnExport) {
  fs::create_directories(store);
  // "InstallDir" = "/tmp" as the store wrote it before: UTF-32 hex; a DWORD; a name with '='.
  WriteFile(file,
            "ZAZA-REGISTRY 1\n"
            "[Software\\Zaza Zivezuva]\n"
            "InstallDir=1:2F000000740000006D0000007000000000000000\n"
            "Count=4:2A000000\n"
            "a%3Db=3:00FF\n");
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_EQ(Get(L"InstallDir", type, data), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(data, Wide(L"/tmp"));
  const std::string rewritten =
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Software\\Zaza Zivezuva]\n"
      "\"a=b\"=hex:00,ff\n"
      "\"Count\"=dword:0000002a\n"
      "\"InstallDir\"=\"/tmp\"\n";
  EXPECT_EQ(FileText(), rewritten);
  struct stat first;
  ASSERT_EQ(::stat(file.c_str(), &first), 0);
  ASSERT_EQ(Get(L"Count", type, data), ERROR_SUCCESS);
  struct stat second;
  ASSERT_EQ(::stat(file.c_str(), &second), 0);
  // An unchanged inode across the second read is taken as proof that the converted file was not
  // replaced again.
  EXPECT_EQ(first.st_ino, second.st_ino) << "read once: a store in the new format is not rewritten";
  EXPECT_EQ(FileText(), rewritten);
}

TEST_F(RegistryStore, LockFileThatIsALinkIsNotFollowed) {
  fs::create_directories(store);
  fs::path elsewhere = root.path() / "elsewhere";
  fs::create_directories(elsewhere);
  // The lock path is a symbolic link into another folder. Writing and reading must both fail, and
  // nothing may be created at the link's target or as the store file.
  fs::create_symlink(elsewhere / "planted", store / "HKEY_CURRENT_USER.reg.lock");
  const DWORD one = 1;
  EXPECT_NE(Set(L"Count", REG_DWORD, Bytes(&one, 4)), ERROR_SUCCESS);
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_NE(Get(L"Count", type, data), ERROR_SUCCESS);
  EXPECT_FALSE(fs::exists(elsewhere / "planted"));
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
