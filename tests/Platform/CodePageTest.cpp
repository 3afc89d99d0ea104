/*
 * Exercises MultiByteToWideChar, WideCharToMultiByte and CreateDirectoryA through
 * Platform/Windows.h, checking each result together with the GetLastError code Windows gives for
 * it. Widen and Narrow use the two-call pattern: ask for the length with a null buffer, size the
 * string, then convert into it. The tests cover UTF-8 round trips, empty, terminated and too-small
 * inputs, invalid and truncated UTF-8, code page 936, default characters in code page 1252, and a
 * parameterised table of directory creation cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Windows.h"
#include "tests/Support/TempDir.h"
#include "tests/WineQuirks.h"

namespace {

// Lengths are passed explicitly, so no terminator is counted or written. The result is empty
// whenever the sizing call returns 0, which happens for an empty input and for an error alike, so
// callers cannot tell the two apart.
std::wstring Widen(UINT codePage, const std::string& text, DWORD flags = 0) {
  int needed = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()),
                                   nullptr, 0);
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  // The second call is skipped when sizing found nothing: a zero-length call fails with
  // ERROR_INVALID_PARAMETER, as the empty-input test checks.
  if (needed > 0) {
    MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), &wide[0],
                        needed);
  }
  return wide;
}

// Same two-call pattern as Widen, in the other direction, with no default character and no
// used-default flag.
std::string Narrow(UINT codePage, const std::wstring& wide) {
  int needed = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                   nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(needed), '\0');
  if (needed > 0) {
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &text[0],
                        needed, nullptr, nullptr);
  }
  return text;
}

TEST(CodePages, Utf8RoundTripsNonAsciiText) {
  const std::string utf8 = "Zaza \xE4\xB8\xAD\xE6\x96\x87 \xC3\xA9t\xC3\xA9 \xD8\xB9";  // 中文 été ع
  const std::wstring wide = L"Zaza \u4E2D\u6587 \u00E9t\u00E9 \u0639";
  EXPECT_EQ(Widen(CP_UTF8, utf8), wide);
  EXPECT_EQ(Narrow(CP_UTF8, wide), utf8);
}

// A zero length is an error, not a conversion of zero characters. SetLastError(0) before each call
// makes sure the code seen afterwards was set by that call.
TEST(CodePages, EmptyInputFailsWithInvalidParameter) {
  wchar_t wide[4];
  char narrow[4];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "", 0, wide, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"", 0, narrow, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A length of -1 makes the terminator part of the input and of the count: three wide characters
// plus the terminator give 4, and one two-byte character plus the terminator gives 3.
TEST(CodePages, TerminatedInputCountsTheTerminator) {
  wchar_t wide[8];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9t\xC3\xA9", -1, wide, 8), 4);
  EXPECT_EQ(std::wstring(wide), L"\u00E9t\u00E9");
  char narrow[8];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00E9", -1, narrow, 8, nullptr, nullptr), 3);
  EXPECT_STREQ(narrow, "\xC3\xA9");
}

// "abc" with its terminator needs 4 wide characters but the buffer holds 2, so the call returns 0
// instead of filling the buffer partly.
TEST(CodePages, TooSmallBufferFailsWithInsufficientBuffer) {
  wchar_t wide[2];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// Without flags the bad byte becomes U+FFFD and conversion goes on; with MB_ERR_INVALID_CHARS the
// whole call fails.
TEST(CodePages, InvalidUtf8IsReplacedOrRefusedUnderTheStrictFlag) {
  const std::string broken = "a\xFF" "b";
  EXPECT_EQ(Widen(CP_UTF8, broken), L"a\uFFFDb");
  wchar_t wide[8];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, broken.data(), 3, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

// A lead byte followed by too few continuation bytes yields a single U+FFFD, whether the sequence
// is cut by another character or by the end of input.
TEST(CodePages, TruncatedUtf8SequenceBecomesOneReplacement) {
  EXPECT_EQ(Widen(CP_UTF8, "a\xE4\xB8" "b"), L"a\uFFFDb");
  EXPECT_EQ(Widen(CP_UTF8, "a\xF0\x9F\x98"), L"a\uFFFD");
  EXPECT_EQ(Widen(CP_UTF8, "\xC0\xAF" "b"), L"\uFFFD\uFFFDb") << "overlong: two bad bytes";
}

// The Chinese diagnostic lines are GBK bytes (code page 936).
TEST(CodePages, GbkRoundTripsAndAStrayLeadByteBecomesAQuestionMark) {
  // Code page 936 uses two bytes per character here; a lone lead byte at the end becomes '?', not
  // U+FFFD as in UTF-8, and the strict flag refuses it.
  EXPECT_EQ(Widen(936, "\xD6\xD0\xCE\xC4"), L"\u4E2D\u6587");
  EXPECT_EQ(Narrow(936, L"\u4E2D\u6587"), "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(Widen(936, "\xD6\xD0\xCE"), L"\u4E2D?");
  wchar_t wide[8];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, "\xD6\xD0\xCE", 3, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

// With a null lpDefaultChar the replacement is '?'; "#" replaces it in the second call. The third
// call must set `used` back to FALSE, since the earlier calls left it TRUE.
TEST(CodePages, CharacterTheCodePageLacksBecomesTheDefaultCharacter) {
  char narrow[8];
  BOOL used = FALSE;
  int n = WideCharToMultiByte(1252, 0, L"a\u4E2Db", 3, narrow, 8, nullptr, &used);
  EXPECT_EQ(std::string(narrow, n > 0 ? n : 0), "a?b");
  EXPECT_TRUE(used);
  n = WideCharToMultiByte(1252, 0, L"a\u4E2Db", 3, narrow, 8, "#", &used);
  EXPECT_EQ(std::string(narrow, n > 0 ? n : 0), "a#b");
  n = WideCharToMultiByte(1252, 0, L"\u00E9", 1, narrow, 8, nullptr, &used);
  EXPECT_EQ(std::string(narrow, n > 0 ? n : 0), "\xE9");
  EXPECT_FALSE(used);
}

// For CP_UTF8 both lpDefaultChar and lpUsedDefaultChar must be null, or the call fails even when
// no character would need replacing.
TEST(CodePages, Utf8TakesNoDefaultCharacter) {
  if (winequirks::Utf8TakesDefaultChar()) GTEST_SKIP() << "Wine accepts it";
  char narrow[8];
  BOOL used = FALSE;
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"ab", 2, narrow, 8, "?", nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"ab", 2, narrow, 8, nullptr, &used), 0);
}

// One row of the CreateDirectoryA table; `error` is compared only when `result` is FALSE.
struct DirectoryCase {
  const char* name;
  const char* path;  // relative to the test folder
  BOOL result;
  DWORD error;
};

// Lets gtest print a failing parameter as its case name instead of the raw bytes of the struct.
void PrintTo(const DirectoryCase& c, std::ostream* out) { *out << c.name; }

class DirectoryCreation : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryCreation, ReportsWindowsErrorCodes) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir.path() / "exists");
  testsupport::WriteFile(dir.path() / "file", "x");
  std::string path = dir.file(GetParam().path);
  // A value no case expects, so a failing call that leaves the error code unset cannot pass.
  SetLastError(12345);
  EXPECT_EQ(CreateDirectoryA(path.c_str(), nullptr), GetParam().result);
  if (!GetParam().result) {
    EXPECT_EQ(GetLastError(), GetParam().error);
  }
  // A successful call must leave a directory behind; nothing is checked on disk for the failing
  // rows.
  EXPECT_TRUE(std::filesystem::is_directory(path) || !GetParam().result);
}

// The name lambda gives instances such as
// Cases/DirectoryCreation.ReportsWindowsErrorCodes/MissingParent. An existing plain file is
// reported as ERROR_ALREADY_EXISTS, the same as an existing directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectoryCreation,
    ::testing::Values(DirectoryCase{"New", "new", TRUE, 0},
                      DirectoryCase{"ExistingDirectory", "exists", FALSE, ERROR_ALREADY_EXISTS},
                      DirectoryCase{"ExistingFile", "file", FALSE, ERROR_ALREADY_EXISTS},
                      DirectoryCase{"MissingParent", "missing/child", FALSE,
                                    ERROR_PATH_NOT_FOUND}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
