/*
 * Tests the registry calls against the results Windows gives, using a scratch key under
 * HKEY_CURRENT_USER. The checks cover typed values read back byte for byte, reported sizes and
 * error codes, names that ignore case, deleting a tree, and several threads writing at once. SetUp
 * deletes both scratch keys and TearDown repeats it, so each test starts and ends with neither
 * present. Create wraps RegCreateKeyExW in an expectation and returns the opened key, which the
 * caller must close.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Windows.h"

namespace {

// The same key in narrow form, for SHDeleteKeyA.
const char kTestKeyA[] = "Software\\ZazaRegistryTest";
const wchar_t kTestKey[] = L"Software\\ZazaRegistryTest";

std::vector<BYTE> Bytes(const void* data, size_t size) {
  auto p = static_cast<const BYTE*>(data);
  return std::vector<BYTE>(p, p + size);
}

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The results are ignored because the keys are usually absent. The second key shares the first
    // one's prefix, and DeletionRemovesExactlyTheNamedTree needs it gone at the start.
    SHDeleteKeyA(HKEY_CURRENT_USER, kTestKeyA);
    SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\ZazaRegistryTest2");
  }
  void TearDown() override { SetUp(); }

  HKEY Create(const std::wstring& path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    // On failure the expectation is recorded and a null key is returned.
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                             REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                                             nullptr));
    return key;
  }
};

TEST_F(Registry, TypedValuesReadBackByteForByte) {
  const wchar_t withNul[] = L"C:\\Zaza Zivezuva";
  const wchar_t withoutNul[] = {L'a', L'b', L'c'};
  const DWORD number = 0x01020304;
  const BYTE raw[] = {0x00, 0xFF, '\n', '=', '[', 0x7F};
  struct Case {
    const char* label;
    const wchar_t* name;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {
      {"string", L"InstallDir", REG_SZ, Bytes(withNul, sizeof withNul)},
      {"string without NUL", L"Bare", REG_SZ, Bytes(withoutNul, sizeof withoutNul)},
      {"expandable", L"Expand", REG_EXPAND_SZ, Bytes(withNul, sizeof withNul)},
      {"number", L"Count", REG_DWORD, Bytes(&number, sizeof number)},
      {"bytes", L"Raw", REG_BINARY, Bytes(raw, sizeof raw)},
      {"empty", L"", REG_BINARY, {}},
  };
  HKEY key = Create(kTestKey);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, c.name, 0, c.type, c.data.data(),
                                            static_cast<DWORD>(c.data.size())));
  }
  RegCloseKey(key);

  HKEY reader = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kTestKey, 0, KEY_QUERY_VALUE, &reader));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DWORD type = 0;
    DWORD size = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(reader, c.name, nullptr, &type, nullptr, &size));
    EXPECT_EQ(c.type, type);
    EXPECT_EQ(c.data.size(), size);
    // The buffer is 8 bytes larger than needed and filled with 0xAA, so the size returned must be
    // the data's exact size, with no NUL added or counted.
    std::vector<BYTE> data(size + 8, 0xAA);
    DWORD capacity = static_cast<DWORD>(data.size());
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(reader, c.name, nullptr, &type, data.data(), &capacity));
    EXPECT_EQ(c.data.size(), capacity);
    EXPECT_EQ(c.data, std::vector<BYTE>(data.begin(), data.begin() + capacity));
  }
  RegCloseKey(reader);
}

TEST_F(Registry, QueriesReportSizesAndFailuresAsWindowsDoes) {
  HKEY key = Create(kTestKey);
  const wchar_t text[] = L"0123456789";
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, L"Text", 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(text), sizeof text));
  BYTE small[4];
  DWORD size = sizeof small;
  // A 4-byte buffer is too small, so the call gives ERROR_MORE_DATA and sets size to the bytes
  // needed: all eleven wchar_t of the text including its NUL.
  EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExW(key, L"Text", nullptr, nullptr, small, &size));
  EXPECT_EQ(sizeof text, size);
  size = 0;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(key, L"Missing", nullptr, nullptr, nullptr, &size));
  RegCloseKey(key);

  HKEY missing = nullptr;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND,
            RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ZazaRegistryTest\\Nowhere", 0, KEY_READ,
                          &missing));
  // A failed open leaves the output handle null.
  EXPECT_EQ(nullptr, missing);

  HKEY readOnly = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kTestKey, 0, KEY_QUERY_VALUE, &readOnly));
  DWORD one = 1;
  // A key opened only with KEY_QUERY_VALUE cannot be written, so the call gives
  // ERROR_ACCESS_DENIED.
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetValueExW(readOnly, L"Text", 0, REG_DWORD,
                                                reinterpret_cast<const BYTE*>(&one), sizeof one));
  RegCloseKey(readOnly);
}

TEST_F(Registry, KeyAndValueNamesIgnoreCaseAndKeepAnyCharacter) {
  HKEY key = Create(L"Software\\ZazaRegistryTest\\Sub Key");
  // A value may be named by a whole path, as the compatibility list does.
  const std::wstring name = L"/home/u/Zaza Zivezuva/Uninstall.exe=[1]\n\u00e9\u4e2d";
  DWORD one = 1;
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name.c_str(), 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&one), sizeof one));
  RegCloseKey(key);

  HKEY other = nullptr;
  // Every part of the key path is given in a different case from the one it was created with.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\zazaregistrytest\\SUB KEY",
                                         0, KEY_READ, &other));
  DWORD value = 0;
  DWORD size = sizeof value;
  std::wstring upper = name;
  // Index 6 is the 'u' of "/home/u", so the name differs from the stored one only in case.
  upper[6] = L'U';  // "/home/U..."
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(other, upper.c_str(), nullptr, nullptr,
                                            reinterpret_cast<BYTE*>(&value), &size));
  EXPECT_EQ(1u, value);
  RegCloseKey(other);
}

TEST_F(Registry, DeletionRemovesExactlyTheNamedTree) {
  RegCloseKey(Create(L"Software\\ZazaRegistryTest\\A\\B"));
  HKEY sibling = Create(L"Software\\ZazaRegistryTest2");
  HKEY held = Create(kTestKey);
  const wchar_t text[] = L"x";
  RegSetValueExW(held, L"V", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);

  // RegDeleteKeyW refuses a key that still has a subkey (A holds B). SHDeleteKeyA below removes
  // the whole tree even though `held` is still open on it.
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\ZazaRegistryTest\\A"));
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueW(held, L"V"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueW(held, L"V"));
  EXPECT_EQ(ERROR_SUCCESS, SHDeleteKeyA(HKEY_CURRENT_USER, kTestKeyA));

  HKEY gone = nullptr;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND,
            RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ZazaRegistryTest\\A\\B", 0, KEY_READ, &gone));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &gone));
  // A key whose name merely starts with the deleted one stays.
  HKEY kept = nullptr;
  EXPECT_EQ(ERROR_SUCCESS,
            RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ZazaRegistryTest2", 0, KEY_READ, &kept));
  RegCloseKey(kept);
  // A handle that outlived its key reads nothing.
  DWORD size = 0;
  // A handle still open on a deleted key finds no values, and deleting the tree a second time
  // reports ERROR_FILE_NOT_FOUND.
  EXPECT_NE(ERROR_SUCCESS, RegQueryValueExW(held, L"V", nullptr, nullptr, nullptr, &size));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, SHDeleteKeyA(HKEY_CURRENT_USER, kTestKeyA));
  RegCloseKey(held);
  RegCloseKey(sibling);
}

TEST_F(Registry, ConcurrentWritersLoseNoValue) {
  constexpr int kWriters = 4;
  constexpr int kValuesEach = 20;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // Each thread opens its own handle to the same key and writes its own names. The value
    // w*1000+i keeps every value distinct: writer 2's fifth write, i = 4, is "w2v4" = 2004.
    writers.emplace_back([this, w] {
      HKEY key = Create(kTestKey);
      for (int i = 0; i < kValuesEach; ++i) {
        DWORD value = static_cast<DWORD>(w * 1000 + i);
        std::wstring name = L"w" + std::to_wstring(w) + L"v" + std::to_wstring(i);
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value);
      }
      RegCloseKey(key);
    });
  }
  for (auto& t : writers) t.join();

  HKEY key = nullptr;
  // All 4 × 20 = 80 values must be present with their own numbers once every writer has joined.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key));
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kValuesEach; ++i) {
      std::wstring name = L"w" + std::to_wstring(w) + L"v" + std::to_wstring(i);
      DWORD value = 0;
      DWORD size = sizeof value;
      ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, name.c_str(), nullptr, nullptr,
                                                reinterpret_cast<BYTE*>(&value), &size));
      EXPECT_EQ(static_cast<DWORD>(w * 1000 + i), value);
    }
  }
  RegCloseKey(key);
}

}  // namespace
